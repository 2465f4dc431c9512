// The record files byte for byte, and the save/load paths around them.
#include "core/ole_date.h"
#include "core/text_helpers.h"
#include "support/fakes.h"
#include "support/growth.h"

#include <QDir>
#include <QFile>
#include <QtEndian>
#include <QtTest>

using namespace qb;
using namespace qb::test;

namespace {

// The little-endian value at off, read byte by byte and never past the record's end
// (a short record gives 0 and a warning, and the comparison that follows fails).
template <typename T>
T le_at(const QByteArray& b, qsizetype off) {
    // Starts at zero, so a read past the end returns 0 and the comparison that uses it fails
    // instead of reading outside the array.
    T value{};
    // Rejects any read that would cross the end of the array. For example, a 4-byte read at offset
    // 3042 of a 3044-byte record needs bytes 3042 to 3045, so it is refused.
    if (off < 0 || off + qsizetype(sizeof(T)) > b.size()) {
        qWarning("record of %lld bytes read at %lld", qlonglong(b.size()), qlonglong(off));
        return value;
    }
    char raw[sizeof(T)];
    // Copies the bytes one at a time into a local buffer, so the record's storage needs no
    // alignment for T.
    for (size_t i = 0; i < sizeof(T); ++i) raw[i] = b.at(off + qsizetype(i));
    // memcpy moves the raw bytes into the value without breaking aliasing rules. qFromLittleEndian
    // then turns the stored little-endian order into the host's order.
    memcpy(&value, raw, sizeof(T));
    return qFromLittleEndian(value);
}
int16_t i16_at(const QByteArray& b, qsizetype off) { return le_at<int16_t>(b, off); }
int32_t i32_at(const QByteArray& b, qsizetype off) { return le_at<int32_t>(b, off); }
int64_t i64_at(const QByteArray& b, qsizetype off) { return le_at<int64_t>(b, off); }
// Reads eight little-endian bytes as an integer, then copies its bits unchanged into a double.
// This matches how the record stores an IEEE double, such as the OLE date at offset 9.
double f64_at(const QByteArray& b, qsizetype off) {
    const quint64 bits = le_at<quint64>(b, off);
    double d;
    memcpy(&d, &bits, 8);
    return d;
}
// Builds the expected content of a fixed-width text field: the text followed by blanks up to
// width. For example, padded("Buy", 25) is "Buy" plus 22 spaces.
QByteArray padded(const QByteArray& text, int width) { return text + QByteArray(width - text.size(), ' '); }

// A new entry in current_entry with one answered block, ready for save_entry.
void make_new_entry(Core& c, const QString& security, const QString& details) {
    // QVERIFY returns from this helper when start_new_entry gives no entry, so the dereference
    // below never meets a null pointer.
    SummaryEntry* started = start_new_entry(c);
    QVERIFY(started);
    SummaryEntry& e = *started;
    e.security = security;
    e.symbol = "ACME";
    e.transaction = "Buy";
    e.price = 125000;  // 12.5
    e.entry_date = ole_from_date(QDate(2026, 3, 14));
    // The details flag is set only for non-empty text, so an empty details string saves with no
    // VarData chain.
    e.other.present = to_flag(!details.isEmpty());
    e.other.text = details;
    // Fills block 0 as in use with two items. last_item_index 1 means items 0 and 1 are the filled
    // ones. Item 1 has no comment, so its comment chain stays 0 in the saved record.
    EntryChecklist& blk = e.checklist[0];
    blk.Inuse = kTrue;
    blk.name = "Keep Focus";
    blk.last_item_index = 1;
    blk.Item[0].answer = answer_yes;
    blk.Item[0].text = "Be patient.";
    blk.Item[0].comment = "I am.";
    blk.Item[1].answer = answer_unsure;
    blk.Item[1].text = "How much debt?";
}

} // namespace

// Each private slot is one Qt Test case. A slot ending in _data supplies the rows that the slot of
// the same name without the suffix runs once per row.
class TestRecords : public QObject {
    Q_OBJECT

private slots:
    void new_entry_record_bytes();
    void save_and_load_round_trip();
    void vardata_chains_data();
    void vardata_chains();
    void vardata_truncates_long_text();
    void vardata_read_range_and_owner();
    void chain_of_strangers_reads_as_fast_as_one_owners();
    void empty_or_blank_long_text_is_no_text();
    void unreadable_long_text_keeps_reference();
    void failed_new_save_gives_number_back();
    void edit_with_bad_index_saves_nothing();
    void partial_tail_is_not_a_record();
    void deleted_records_are_skipped();
    void stored_fields_as_read_data();
    void stored_fields_as_read();
    void stored_items_as_read();
    void entry_slots_and_navigation();
    void security_symbol_field_data();
    void security_symbol_field();
    void example_checklist_saved_as_record_1();
    void record_bytes_are_windows_1252_and_ole_dates();
    void full_width_fields();
    void any_deleted_value_is_skipped_data();
    void any_deleted_value_is_skipped();
    void damaged_counts_are_clamped_data();
    void damaged_counts_are_clamped();
    void vardata_cycle_is_not_followed();
    void unreadable_item_texts_keep_chains_data();
    void unreadable_item_texts_keep_chains();
    void comment_of_an_empty_item_is_read();
    void reload_keeps_table_when_file_cannot_open();
    void checklist_load_skips_deleted_data();
    void checklist_load_skips_deleted();
};

// Checks the exact byte layout of an entry record, 3044 bytes long, and of its VarData records,
// 111 bytes each. The layout has a header, fixed-width texts from offset 17, and six checklist
// blocks of 406 bytes from offset 608 (608 + 6 * 406 = 3044).
void TestRecords::new_entry_record_bytes() {
    CoreFixture fx;
    fx.start();
    Core& c = *fx.core;
    make_new_entry(c, "Acme Corp", "Cheap.");
    QVERIFY(c.save_entry());

    const QByteArray file = read_file(fx.path("entries.dat"));
    // A first save into an empty file writes record 1 as all zeros and the entry as record 2, so
    // the file holds two records.
    QCOMPARE(file.size(), 2 * 3044);
    QCOMPARE(file.left(3044), QByteArray(3044, '\0'));  // record 1: placeholder
    const QByteArray r = file.mid(3044);
    // The record begins with its own record number, here 2. The int16 at offset 5 is -1 for a
    // record in use, and the one at 7 is 0 because the record is not deleted.
    QCOMPARE(i32_at(r, 0), 2);
    QCOMPARE(uint8_t(r[4]), uint8_t(1));
    QCOMPARE(i16_at(r, 5), int16_t(-1));
    QCOMPARE(i16_at(r, 7), int16_t(0));
    QCOMPARE(f64_at(r, 9), ole_from_date(QDate(2026, 3, 14)));
    // Security and symbol share one 40-byte field, with the symbol wrapped in <s> and <\s> and
    // blanks after.
    QCOMPARE(r.mid(17, 40), padded("Acme Corp<s>ACME<\\s>", 40));
    QCOMPARE(r.mid(57, 25), padded("Buy", 25));
    // The price is stored as a raw 64-bit integer, the same value the entry holds.
    QCOMPARE(i64_at(r, 82), int64_t(125000));
    QCOMPARE(i16_at(r, 90), int16_t(0));
    QCOMPARE(r.mid(92, 200), QByteArray(200, ' '));
    QCOMPARE(i16_at(r, 596), int16_t(0));
    QCOMPARE(i32_at(r, 598), 0);
    QCOMPARE(i16_at(r, 602), int16_t(-1));
    // The int16 at 602 is the details-present flag, -1 for set. The int32 at 604 is the first
    // VarData record of the details chain.
    QCOMPARE(i32_at(r, 604), 1);  // the details chain comes first in VarData.dat
    // Block 0 in use, its items' chains after the details.
    QCOMPARE(i16_at(r, 608), int16_t(-1));
    QCOMPARE(r.mid(612, 100), padded("Keep Focus", 100));
    // Each block holds an int16 in-use flag at offset 0 and its name at 4, last_item_index at 104,
    // and items from 106 at 10 bytes each. Each item is an int16 answer, an int32 text chain and
    // an int32 comment chain.
    QCOMPARE(i16_at(r, 712), int16_t(1));
    QCOMPARE(i16_at(r, 714), int16_t(answer_yes));
    // Chains are numbered in write order after the details (1): item 0 text is 2, its comment is
    // 3, and item 1 text is 4.
    QCOMPARE(i32_at(r, 716), 2);
    QCOMPARE(i32_at(r, 720), 3);
    QCOMPARE(i16_at(r, 724), int16_t(answer_unsure));
    QCOMPARE(i32_at(r, 726), 4);
    QCOMPARE(i32_at(r, 730), 0);  // no comment, no chain
    // Block 1 unused: all zero with a blank name.
    QCOMPARE(i16_at(r, 608 + 406), int16_t(0));
    QCOMPARE(r.mid(608 + 406 + 4, 100), QByteArray(100, ' '));

    // Each VarData record is an int16 in-use flag, one format byte, an int32 owner, an int32 next
    // index and 100 text bytes: 2 + 1 + 4 + 4 + 100 = 111.
    const QByteArray var = read_file(fx.path("VarData.dat"));
    QCOMPARE(var.size(), 4 * 111);
    QCOMPARE(i16_at(var, 0), int16_t(-1));
    QCOMPARE(uint8_t(var[2]), uint8_t(1));
    QCOMPARE(i32_at(var, 3), 2);  // owner: the entry's record
    // A next index of 0 ends the chain; "Cheap." fits in one record.
    QCOMPARE(i32_at(var, 7), 0);
    QCOMPARE(var.mid(11, 100), padded("Cheap.", 100));
    // The next new entry would take record 3. The count of 1 does not include the zeroed
    // placeholder record.
    QCOMPARE(c.next_summary_record, 3);
    QCOMPARE(c.num_summary_file_records, 1);
}

// Saves two entries, restarts, and checks what the summary table and an opened entry read back.
// Then it edits the first entry and checks that the save rewrote it in place.
void TestRecords::save_and_load_round_trip() {
    CoreFixture fx;
    fx.start();
    // The details are 264 characters, so they need three 100-byte VarData records (100 + 100 +
    // 64). The security uses characters outside Latin-1 to test the code page round trip.
    make_new_entry(*fx.core, QString::fromUtf8("Café €uro"), QString(260, u'x') + " end");
    QVERIFY(fx.core->save_entry());
    make_new_entry(*fx.core, "Second", QString());
    QVERIFY(fx.core->save_entry());

    fx.restart();
    Core& c = *fx.core;
    QCOMPARE(c.SummaryData.size(), 2);
    const SummaryEntry& e = c.SummaryData[0];
    // Table element 0 holds file record 2, the first real entry, and element 1 holds record 3.
    QCOMPARE(e.file_idx, 2);
    QCOMPARE(e.security, QString::fromUtf8("Café €uro"));
    QCOMPARE(e.symbol, QString("ACME"));
    QCOMPARE(e.price, Currency(125000));
    QVERIFY(e.other.text.isEmpty());  // long texts are read only when an entry is opened
    QCOMPARE(c.SummaryData[1].file_idx, 3);
    QCOMPARE(c.SummaryData[1].other.present, Flag(0));

    // Opening an entry reads its VarData chains and sets the current entry to edit mode, so the
    // next save_entry rewrites the record instead of appending one.
    QVERIFY(c.load_entry(0));
    QCOMPARE(c.current_entry.mode, mode_edit);
    QCOMPARE(c.current_entry.entry.other.text, QString(260, u'x') + " end");
    const EntryChecklist& blk = c.current_entry.entry.checklist[0];
    QCOMPARE(blk.name, QString("Keep Focus"));
    QCOMPARE(blk.Item[0].text, QString("Be patient."));
    QCOMPARE(blk.Item[0].comment, QString("I am."));
    QCOMPARE(blk.Item[1].answer, int16_t(answer_unsure));
    QCOMPARE(blk.Item[1].comment, QString());

    // Editing rewrites in place: same record, same chain start.
    c.current_entry.entry.other.text = "Short now.";
    c.current_entry.entry.checklist[0].Item[0].comment.clear();
    QVERIFY(c.save_entry());
    // Three records means placeholder plus two entries: the edit added no record.
    QCOMPARE(read_file(fx.path("entries.dat")).size(), 3 * 3044);
    fx.restart();
    QVERIFY(fx.core->load_entry(0));
    QCOMPARE(fx.core->current_entry.entry.other.text, QString("Short now."));
    // A cleared comment saves with chain index 0 rather than an empty chain.
    QCOMPARE(fx.core->current_entry.entry.checklist[0].Item[0].comment_index, 0);
    for (const QString& box : fx.messages.box_texts())  // only the missing-checklist notices
        QCOMPARE(box, QString("Error: Checklist File NOT Found. Using Default Checklist"));
}

// Each row writes a text of `first` characters at index 1, then optionally rewrites it with
// `second` characters. It lists each VarData record's next index and in-use flag afterwards. At
// 100 characters per record, 250 needs records 1-3, a rewrite to 120 keeps 1-2 and frees 3, and a
// rewrite to 420 reuses 1-3 and appends 4 and 5.
void TestRecords::vardata_chains_data() {
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("second");
    QTest::addColumn<QList<int>>("nexts");    // Index_to_next of records 1.. after both writes
    QTest::addColumn<QList<int>>("inuse");
    QTest::newRow("250 alone") << 250 << 0 << QList<int>{2, 3, 0} << QList<int>{-1, -1, -1};
    QTest::newRow("250 then 120 frees 3") << 250 << 120 << QList<int>{2, 0, 0} << QList<int>{-1, -1, 0};
    QTest::newRow("250 then 420 appends 4, 5") << 250 << 420 << QList<int>{2, 3, 4, 5, 0} << QList<int>{-1, -1, -1, -1, -1};
    // 100 characters fill exactly one record; 101 spill one character into a second.
    QTest::newRow("100 is one record") << 100 << 0 << QList<int>{0} << QList<int>{-1};
    QTest::newRow("101 is two") << 101 << 0 << QList<int>{2, 0} << QList<int>{-1, -1};
    // Shrinking 500 characters (five records) to 100 keeps record 1 and marks 2 to 5 free, with
    // next 0.
    QTest::newRow("500 then 100 frees 2 to 5") << 500 << 100 << QList<int>{0, 0, 0, 0, 0} << QList<int>{-1, 0, 0, 0, 0};
}

void TestRecords::vardata_chains() {
    QFETCH(int, first);
    QFETCH(int, second);
    QFETCH(QList<int>, nexts);
    QFETCH(QList<int>, inuse);
    CoreFixture fx;
    fx.start();
    Core& c = *fx.core;
    QFile f;
    QVERIFY(c.open_vardata(f));
    // Cycles a to z, so each 100-character slice differs and a misplaced record shows up in the
    // text comparison.
    auto text_of = [](int n) {
        QString s;
        for (int i = 0; i < n; ++i) s += QChar(u'a' + i % 26);
        return s;
    };
    // On an empty VarData.dat the first free index is 1. write_vardata takes the index by
    // reference.
    int32_t index = c.next_vardata_index;
    QCOMPARE(index, 1);
    QVERIFY(c.write_vardata(f, index, text_of(first)));
    QString expected = text_of(first);
    if (second) {
        QVERIFY(c.write_vardata(f, index, text_of(second)));
        expected = text_of(second);
    }
    // A rewrite keeps the chain's starting index, so a record that points at the chain needs no
    // update.
    QCOMPARE(index, 1);
    QString back;
    uint8_t format = 0;
    int32_t owner = -1;
    // The read returns the text of the whole chain, its format byte (1 for these writes) and the
    // owner record number.
    QVERIFY(c.read_vardata(f, 1, back, format, owner));
    QCOMPARE(back, expected);
    QCOMPARE(format, uint8_t(1));
    f.close();

    const QByteArray var = read_file(fx.path("VarData.dat"));
    QCOMPARE(var.size(), nexts.size() * 111);
    for (int r = 0; r < nexts.size(); ++r) {
        QCOMPARE(i32_at(var, r * 111 + 7), nexts[r]);
        QCOMPARE(i16_at(var, r * 111), int16_t(inuse[r]));
    }
    // Record 3 of a 250-character text holds characters 200 to 249, then 50 blanks.
    if (first == 250 && !second) QCOMPARE(var.mid(2 * 111 + 11, 100), text_of(250).mid(200).toLatin1() + QByteArray(50, ' '));
    // A freed record's text reads "Free" padded with blanks.
    if (second == 120) QCOMPARE(var.mid(2 * 111 + 11, 100), padded("Free", 100));
    for (int r = 1; second == 100 && r < 5; ++r) QCOMPARE(var.mid(r * 111 + 11, 100), padded("Free", 100));
}

// A 60000-character text is cut to 50000 characters, which is 500 records of 100. The next free
// index therefore becomes 501, and the truncation is logged once.
void TestRecords::vardata_truncates_long_text() {
    CoreFixture fx;
    fx.start();
    Core& c = *fx.core;
    QFile f;
    QVERIFY(c.open_vardata(f));
    int32_t index = c.next_vardata_index;
    QVERIFY(c.write_vardata(f, index, QString(60000, u'z')));
    QString back;
    uint8_t format;
    int32_t owner;
    QVERIFY(c.read_vardata(f, index, back, format, owner));
    QCOMPARE(back.size(), 50000);
    QCOMPARE(c.next_vardata_index, 501);
    f.close();
    const QByteArray log = read_file(fx.path("logs.txt"));
    QCOMPARE(log.count("VarData String Length too large. Truncating. Value: 600"), 1);
}

// The owner stored in each written record is the current entry's file_idx, set here to 7 before
// writing.
void TestRecords::vardata_read_range_and_owner() {
    CoreFixture fx;
    fx.start();
    Core& c = *fx.core;
    QFile f;
    QVERIFY(c.open_vardata(f));
    int32_t index = c.next_vardata_index;
    c.current_entry.entry.file_idx = 7;
    // 152 characters make a two-record chain. The two trailing blanks land at the end of record
    // 2's text.
    QVERIFY(c.write_vardata(f, index, QString(150, u'q') + "  "));
    QString back;
    uint8_t format;
    int32_t owner;
    // An index equal to next_vardata_index is past the last written record, so the read fails.
    QVERIFY(!c.read_vardata(f, c.next_vardata_index, back, format, owner));  // the next free record
    QVERIFY(c.read_vardata(f, 1, back, format, owner));
    QCOMPARE(owner, 7);
    // Text is trimmed of trailing blanks on reading, so the padding of the last record and any
    // trailing blanks the caller wrote are lost.
    QCOMPARE(back, QString(150, u'q'));  // trailing blanks do not survive
    f.close();
    // Give record 2 another owner: read whole, one log line.
    QByteArray var = read_file(fx.path("VarData.dat"));
    // Overwrites the owner field (offset 3) of record 2 at file offset 111 + 3 with 9.
    qToLittleEndian<int32_t>(9, var.data() + 111 + 3);
    write_file(fx.path("VarData.dat"), var);
    QVERIFY(c.open_vardata(f));
    // The mismatched owner does not stop the read: all 150 characters come back, and the mismatch
    // goes only to the log, naming the record and both owners.
    QVERIFY(c.read_vardata(f, 1, back, format, owner));
    QCOMPARE(back.size(), 150);
    QVERIFY(read_file(fx.path("logs.txt")).contains("VarData Owner inconsistency. Record: 2 Index's 7, 9"));
    QVERIFY(fx.messages.box_texts().filter("Owner").isEmpty());  // logged only
}

// A chain of 500 records, each naming another owner, is read about as fast as one of one owner,
// and logged once: a log line for each record held the window for seconds when an entry's
// texts were opened (8 s for an entry of such texts; the processor time alone was 16 times
// that of reading the chain).
void TestRecords::chain_of_strangers_reads_as_fast_as_one_owners() {
    // Builds two identical 500-record chains of 'w' text, one with owner 7 in every record and one
    // where each record's owner is its own position. It compares their read cost and the number of
    // log lines.
    CoreFixture fx;
    fx.start();
    Core& c = *fx.core;
    auto chain = [&](const QString& name, bool strangers) {
        QByteArray var;
        for (int32_t pos = 1; pos <= 500; ++pos) {
            QByteArray rec(111, 'w');
            qToLittleEndian<int16_t>(-1, rec.data());
            rec[2] = 1;
            qToLittleEndian<int32_t>(strangers ? pos : 7, rec.data() + 3);
            // Each record points to the next position, and the last ends the chain with 0.
            qToLittleEndian<int32_t>(pos < 500 ? pos + 1 : 0, rec.data() + 7);
            var += rec;
        }
        write_file(fx.path(name), var);
    };
    chain("one_owner.dat", false);
    chain("strangers.dat", true);
    // Raising next_vardata_index to 501 puts all 500 planted records in range for read_vardata.
    c.next_vardata_index = 501;
    QFile one(fx.path("one_owner.dat")), strangers(fx.path("strangers.dat"));
    QVERIFY(one.open(QIODevice::ReadOnly) && strangers.open(QIODevice::ReadOnly));
    QString text;
    uint8_t format;
    int32_t owner;
    // The lambda reads the chain chosen by its argument, and the test requires the growth ratio
    // reported by measure_growth to stay under 4.
    const Growth g = measure_growth([&](bool with_strangers) {
        QVERIFY(c.read_vardata(with_strangers ? strangers : one, 1, text, format, owner));
        QCOMPARE(text.size(), 50000);
    });
    QVERIFY2(g.ratio() < 4, qPrintable(g.text()));
    // Removing the log makes the count below see only this one read.
    QFile::remove(fx.path("logs.txt"));
    QVERIFY(c.read_vardata(strangers, 1, text, format, owner));
    QCOMPARE(text, QString(50000, u'w'));
    // The owner returned is that of the first record, 1. The single logged inconsistency is at
    // record 2, whose owner 2 differs from 1.
    QCOMPARE(owner, 1);
    QCOMPARE(read_file(fx.path("logs.txt")).count("VarData Owner inconsistency"), 1);
    QVERIFY(read_file(fx.path("logs.txt")).contains("VarData Owner inconsistency. Record: 2 Index's 1, 2"));
}

// Details and a comment of only blanks count as no text, and an empty item text between filled
// ones also saves with no chain.
void TestRecords::empty_or_blank_long_text_is_no_text() {
    CoreFixture fx;
    fx.start();
    Core& c = *fx.core;
    make_new_entry(c, "Blank", "   ");
    c.current_entry.entry.checklist[0].Item[0].comment = "   ";
    c.current_entry.entry.checklist[0].Item[1].text.clear();  // empty item between filled ones
    QVERIFY(c.save_entry());
    const SummaryEntry& e = c.SummaryData[c.current_entry.index];
    // With blank details, both the chain index and the present flag stay 0.
    QCOMPARE(e.other.Index_to_other, 0);
    QCOMPARE(e.other.present, Flag(0));
    QCOMPARE(e.checklist[0].Item[0].comment_index, 0);
    QCOMPARE(e.checklist[0].Item[1].text_index, 0);
    // Only item 0's text produced a record. Item 1 keeps its answer but has no text chain.
    QCOMPARE(read_file(fx.path("VarData.dat")).size(), 111);  // only "Be patient."
    QCOMPARE(read_file(fx.path("entries.dat")).size(), 2 * 3044);
}

// Removes VarData.dat after a save, so opening the entry cannot read its details. Then checks that
// the details reference survives an edit and save, and that the text is readable again once the
// file returns.
void TestRecords::unreadable_long_text_keeps_reference() {
    CoreFixture fx;
    fx.start();
    make_new_entry(*fx.core, "Acme", "Stored details.");
    QVERIFY(fx.core->save_entry());
    // VarData.dat goes missing: the reference must survive an edit and a save.
    const QByteArray var = read_file(fx.path("VarData.dat"));
    QFile::remove(fx.path("VarData.dat"));
    fx.restart();
    Core& c = *fx.core;
    int marked = 0;
    // Counts calls to the hook that marks an add or edit as ongoing. The test expects at least one
    // while loading an entry whose texts cannot be read.
    c.hooks.addentry_set_add_or_edit_ongoing = [&] { ++marked; };
    c.load_entry(0);
    QVERIFY(fx.messages.box_texts().contains("Error: Unable to Read OTHER Data File: Index: 1"));
    QCOMPARE(fx.messages.box_texts().filter("Some checklist texts of this entry could not be read").size(), 1);
    QVERIFY(marked > 0);
    // After a failed read the present flag and chain index 1 stay as stored, rather than being
    // cleared like an empty text would be.
    QCOMPARE(c.current_entry.entry.other.present, kTrue);
    QCOMPARE(c.current_entry.entry.other.Index_to_other, 1);
    c.current_entry.entry.price = 990000;
    QVERIFY(c.save_entry());
    // The rewritten record still points at VarData record 1 with the present flag -1, so the
    // details are not lost.
    QCOMPARE(i32_at(read_file(fx.path("entries.dat")), 3044 + 604), 1);
    QCOMPARE(i16_at(read_file(fx.path("entries.dat")), 3044 + 602), int16_t(-1));
    // With the file back, the text is there again.
    write_file(fx.path("VarData.dat"), var);
    fx.restart();
    QVERIFY(fx.core->load_entry(0));
    QCOMPARE(fx.core->current_entry.entry.other.text, QString("Stored details."));
    QCOMPARE(fx.core->current_entry.entry.price, Currency(990000));
}

// A failed save of a new entry must not use up its record number. After the failure the entry
// saves as record 2, and the next one as 3.
void TestRecords::failed_new_save_gives_number_back() {
    CoreFixture fx;
    fx.start();
    Core& c = *fx.core;
    // entries.dat cannot be opened for writing: a folder of that name.
    QFile::remove(fx.path("entries.dat"));
    // A directory with the file's name makes opening entries.dat for writing fail.
    QVERIFY(QDir(fx.dir.path()).mkdir("entries.dat"));
    make_new_entry(c, "Lost", QString());
    QVERIFY(!c.save_entry());
    QVERIFY(fx.messages.box_texts().contains("Error: Add Summary Data Failed. File Error"));
    // The record number stays 2 and file_idx stays 0 after the failure, so the retry below takes
    // record 2.
    QCOMPARE(c.next_summary_record, 2);
    QCOMPARE(c.current_entry.entry.file_idx, 0);
    QVERIFY(QDir(fx.dir.path()).rmdir("entries.dat"));
    QVERIFY(c.save_entry());
    QCOMPARE(c.current_entry.entry.file_idx, 2);
    make_new_entry(c, "Next", QString());
    QVERIFY(c.save_entry());
    QCOMPARE(c.current_entry.entry.file_idx, 3);
    fx.restart();
    QCOMPARE(fx.core->SummaryData[0].security, QString("Lost"));
    QCOMPARE(fx.core->SummaryData[1].security, QString("Next"));
}

// An edit whose table index is one past maxSummarydata_index() is refused with an error naming
// that index (2 here), and nothing is written.
void TestRecords::edit_with_bad_index_saves_nothing() {
    CoreFixture fx;
    fx.start();
    Core& c = *fx.core;
    c.current_entry.mode = mode_edit;
    c.current_entry.index = c.maxSummarydata_index() + 1;
    c.current_entry.entry.security = "X";
    QVERIFY(!c.save_entry());
    QCOMPARE(fx.messages.box_texts().last(), QString("Error: Data NOT Saved. Bad summary file index: 2"));
    // The refused save also clears the current entry's security.
    QCOMPARE(c.current_entry.entry.security, QString());
    QCOMPARE(read_file(fx.path("entries.dat")).size(), 0);
}

// Trailing bytes shorter than one record (2000 of 3044) are not counted as a record. The next save
// writes record 3 at offset 2 * 3044, over the torn bytes.
void TestRecords::partial_tail_is_not_a_record() {
    CoreFixture fx;
    fx.start();
    make_new_entry(*fx.core, "Whole", QString());
    QVERIFY(fx.core->save_entry());
    QByteArray bytes = read_file(fx.path("entries.dat"));
    bytes += QByteArray(2000, '\x7f');  // a torn write, over half a record
    write_file(fx.path("entries.dat"), bytes);
    fx.restart();
    Core& c = *fx.core;
    // Two records: the zero placeholder and the whole entry.
    QCOMPARE(c.num_summary_file_records, 2);
    QCOMPARE(c.SummaryData[0].security, QString("Whole"));
    QVERIFY(!c.SummaryData[1].is_live());
    make_new_entry(c, "After", QString());
    QVERIFY(c.save_entry());
    QCOMPARE(c.current_entry.entry.file_idx, 3);
    QCOMPARE(read_file(fx.path("entries.dat")).size(), 3 * 3044);
}

// Saves entries A to D as records 2 to 5. It marks B deleted through an edit and checks that a
// reload leaves it out.
void TestRecords::deleted_records_are_skipped() {
    CoreFixture fx;
    fx.start();
    for (const char* name : {"A", "B", "C", "D"}) {
        make_new_entry(*fx.core, name, QString());
        QVERIFY(fx.core->save_entry());
    }
    Core& c = *fx.core;
    // Table element 0 is free after the first save, so A is at 1 and B at 2.
    QCOMPARE(c.SummaryData[2].security, QString("B"));
    QVERIFY(c.load_entry(2));
    c.current_entry.entry.deleted = kTrue;
    QVERIFY(c.save_entry());
    // Offset 7 of record 3 (2 * 3044 from the file start) is B's deleted flag, written as -1.
    QCOMPARE(i16_at(read_file(fx.path("entries.dat")), 2 * 3044 + 7), int16_t(-1));
    fx.restart();
    QStringList names;
    QList<int> records;
    for (const SummaryEntry& e : fx.core->SummaryData)
        if (e.is_live()) names << e.security, records << e.file_idx;
    QCOMPARE(names, QStringList({"A", "C", "D"}));
    QCOMPARE(records, QList<int>({2, 4, 5}));
}

// A record as another writer may have left it: text fields padded unevenly, tags
// without their close, code page bytes.
QByteArray raw_entry(const QByteArray& security_symbol, const QByteArray& transaction) {
    // Only the in-use flag at 5 is set: record number, deleted flag, dates and counts stay 0. The
    // web and file fields at 92, 292 and 396, and all six block names, are blank-filled.
    QByteArray rec(3044, '\0');
    qToLittleEndian<int16_t>(-1, rec.data() + 5);
    rec.replace(17, 40, padded(security_symbol, 40));
    rec.replace(57, 25, padded(transaction, 25));
    for (int off : {92, 292, 396}) rec.replace(off, off == 292 ? 100 : 200, QByteArray(off == 292 ? 100 : 200, ' '));
    for (int k = 0; k < 6; ++k) rec.replace(608 + 406 * k + 4, 100, QByteArray(100, ' '));
    return rec;
}

void TestRecords::stored_fields_as_read_data() {
    QTest::addColumn<QByteArray>("security_symbol");
    QTest::addColumn<QByteArray>("transaction");
    QTest::addColumn<QString>("security");
    QTest::addColumn<QString>("symbol");
    QTest::addColumn<QString>("transaction_read");
    // Rows pin how the combined field is split: blanks before the security are dropped but blanks
    // before the <s> tag are kept. A missing close tag or untagged text gives an empty symbol. The
    // transaction is trimmed at both ends but keeps inner blanks.
    QTest::newRow("tagged") << QByteArray("Acme<s>AC<\\s>") << QByteArray("Buy") << "Acme" << "AC" << "Buy";
    QTest::newRow("blanks kept before the tag") << QByteArray("           Acme Corp  <s>AC<\\s>") << QByteArray(24, ' ') + 'X'
                                                << "Acme Corp  " << "AC" << "X";
    QTest::newRow("no close tag") << QByteArray("Acme<s>AC") << QByteArray("  Sell  ") << "Acme" << "" << "Sell";
    QTest::newRow("empty symbol") << QByteArray("Acme<s><\\s>") << QByteArray("a b") << "Acme" << "" << "a b";
    QTest::newRow("untagged, trimmed") << QByteArray("          Plain  name") << QByteArray("         Cover Short")
                                       << "Plain  name" << "" << "Cover Short";
    QTest::newRow("all blank") << QByteArray() << QByteArray() << "" << "" << "";
    QTest::newRow("full width") << QByteArray(40, 'W') << QByteArray(25, 'T') << QString(40, u'W') << "" << QString(25, u'T');
    // Single bytes of the stored code page must read back as the characters in the expected
    // columns.
    QTest::newRow("code page") << QByteArray("\x80uro\xe9<s>\x9c<\\s>") << QByteArray("\x93Hold\x94") << QString::fromUtf8("€uroé")
                               << QString::fromUtf8("œ") << QString::fromUtf8("“Hold”");
}

void TestRecords::stored_fields_as_read() {
    QFETCH(QByteArray, security_symbol);
    QFETCH(QByteArray, transaction);
    CoreFixture fx;
    // The file is written before start, so the first load reads these records: placeholder, the
    // row's record, then a tagged second record. The second record shows that reading one
    // malformed field does not upset the next record.
    write_file(fx.path("entries.dat"), QByteArray(3044, '\0') + raw_entry(security_symbol, transaction) +
                                           raw_entry("Second<s>S2<\\s>", "Buy"));
    fx.start();
    const SummaryEntry& e = fx.core->SummaryData[0];
    QTEST(e.security, "security");
    QTEST(e.symbol, "symbol");
    QTEST(e.transaction, "transaction_read");
    // Blank-filled web and file fields read as empty strings.
    QVERIFY(e.web.address.isEmpty() && e.web.reference_name.isEmpty() && e.file.path.isEmpty());
    QCOMPARE(fx.core->SummaryData[1].symbol, QString("S2"));
}

// Items as stored, with gaps and in a block not in use, read the same through the
// table, after an entry is opened, and after an edit of the opened copy.
void TestRecords::stored_items_as_read() {
    // Plants items straight into a raw record: block 0 in use with last_item_index 29 and gaps
    // between filled items. An answer is also set in block 4, which stays unused.
    QByteArray rec = raw_entry("Acme<s>AC<\\s>", "Buy");
    auto item = [&](int k, int j, int16_t answer, int32_t text, int32_t comment) {
        // Item j of block k starts at 608 + 406 * k + 106 + 10 * j. For example, block 0, item 29
        // is at 608 + 106 + 290 = 1004, and block 4, item 29 at 2628.
        const int o = 608 + 406 * k + 106 + 10 * j;
        qToLittleEndian<int16_t>(answer, rec.data() + o);
        qToLittleEndian<int32_t>(text, rec.data() + o + 2);
        qToLittleEndian<int32_t>(comment, rec.data() + o + 6);
    };
    qToLittleEndian<int16_t>(-1, rec.data() + 608);
    qToLittleEndian<int16_t>(29, rec.data() + 608 + 104);
    item(0, 0, answer_yes, 0, 0);
    item(0, 3, 0, 0, 7);
    item(0, 29, answer_no, 5, 0);
    item(4, 29, answer_unsure, 0, 0);  // block 4 is not in use
    CoreFixture fx;
    // The same record is stored twice, so element 1 can be opened and edited while element 0 stays
    // as loaded.
    write_file(fx.path("entries.dat"), QByteArray(3044, '\0') + rec + rec);
    fx.start();
    Core& c = *fx.core;
    auto check = [](const SummaryEntry& e) {
        const ItemArray& items = e.checklist[0].Item;
        QCOMPARE(items[0].answer, int16_t(answer_yes));
        QCOMPARE(items[3].comment_index, 7);
        QCOMPARE(items[29].answer, int16_t(answer_no));
        QCOMPARE(items[29].text_index, 5);
        // The unwritten items in the gaps must read back as all zero.
        for (int j : {1, 2, 4, 28}) QCOMPARE(items[j].answer + items[j].text_index + items[j].comment_index, 0);
        QCOMPARE(e.checklist[4].Item[29].answer, int16_t(answer_unsure));
        QCOMPARE(e.checklist[1].Item[0].answer, int16_t(0));
    };
    check(c.SummaryData[0]);
    // A copy taken before load_entry, checked afterwards to show the items it holds were not
    // changed.
    const SummaryEntry copy = c.SummaryData[1];
    c.load_entry(1);
    // The edit goes to the opened copy in current_entry. The check below expects the table element
    // to still match the stored items, and the opened copy to keep item 29's text chain.
    c.current_entry.entry.checklist[0].Item[3].answer = answer_no;
    QCOMPARE(c.current_entry.entry.checklist[0].Item[29].text_index, 5);
    check(c.SummaryData[1]);
    check(copy);
}

void TestRecords::entry_slots_and_navigation() {
    CoreFixture fx;
    fx.start();
    Core& c = *fx.core;
    // An empty file: two free elements, the last one is the slot, twice.
    QCOMPARE(c.SummaryData.size(), 2);
    int32_t a = -1, b = -1;
    QVERIFY(c.get_new_entry_slot(a));
    QVERIFY(c.get_new_entry_slot(b));
    QCOMPARE(a, 1);
    QCOMPARE(b, 1);
    for (int i = 0; i < 5; ++i) {
        make_new_entry(c, QString::number(i), QString());
        QVERIFY(c.save_entry());
    }
    // Element 0 stayed free; elements 1..5 hold entries. Make 3 not live.
    c.SummaryData[3].Inuse = 1;  // only -1 counts
    c.SummaryData[4].deleted = kTrue;
    c.current_entry.index = 2;
    // From 2, next skips 3 and 4 and stops at 5. At the last live element it stays put. Previous
    // skips back to 2, then to 1, and stays at 1 because element 0 is free.
    c.goto_next_entry();
    QCOMPARE(c.current_entry.index, 5);
    c.goto_next_entry();
    QCOMPARE(c.current_entry.index, 5);
    c.goto_previous_entry();
    QCOMPARE(c.current_entry.index, 2);
    c.goto_previous_entry();
    QCOMPARE(c.current_entry.index, 1);
    c.goto_previous_entry();
    QCOMPARE(c.current_entry.index, 1);
}

void TestRecords::security_symbol_field_data() {
    QTest::addColumn<QString>("security");
    QTest::addColumn<QString>("symbol");
    QTest::addColumn<QString>("security_back");
    QTest::addColumn<QString>("symbol_back");
    // The combined field is 40 bytes: 20 + 13 + the 7 tag bytes is exactly 40, so both fit. With
    // 30 + 6 + 7 = 43 the symbol is dropped and the security kept. An empty security also drops
    // the symbol.
    QTest::newRow("20 + 13 fits") << QString(20, u'S') << QString(13, u'Y') << QString(20, u'S') << QString(13, u'Y');
    QTest::newRow("empty security") << QString() << QString("IGN") << QString() << QString();
    QTest::newRow("too long loses symbol") << QString(30, u'S') << QString("ABCDEF") << QString(30, u'S') << QString();
}

void TestRecords::security_symbol_field() {
    QFETCH(QString, security);
    QFETCH(QString, symbol);
    CoreFixture fx;
    fx.start();
    make_new_entry(*fx.core, security, QString());
    fx.core->current_entry.entry.symbol = symbol;
    QVERIFY(fx.core->save_entry());
    fx.restart();
    QTEST(fx.core->SummaryData[0].security, "security_back");
    QTEST(fx.core->SummaryData[0].symbol, "symbol_back");
}

// Without chklist.dat the example checklist is used and written out. The test then checks the
// checklist record layout: 31622 bytes, with a 1000-byte description at 620, TotalItems at 1620,
// and thirty 1000-byte items from 1622 (1622 + 30 * 1000 = 31622).
void TestRecords::example_checklist_saved_as_record_1() {
    CoreFixture fx;
    fx.start();
    Core& c = *fx.core;
    QVERIFY(fx.messages.box_texts().contains("Error: Checklist File NOT Found. Using Default Checklist"));
    QVERIFY(QFile::exists(fx.path("chklist.dat")));
    QCOMPARE(c.Checklists.size(), 1);
    QCOMPARE(c.Checklists[0].ShowIt, int16_t(1));
    c.save_checklist();
    QCOMPARE(c.Checklists[0].file_idx, 1);
    const QByteArray r = read_file(fx.path("chklist.dat"));
    QCOMPARE(r.size(), 31622);
    // The record starts with its record number 1, then ShowIt 1 at 4, the in-use flag -1 at 6, and
    // zeros at 8 and 10.
    QCOMPARE(i32_at(r, 0), 1);
    QCOMPARE(i16_at(r, 4), int16_t(1));
    QCOMPARE(i16_at(r, 6), int16_t(-1));
    QCOMPARE(i16_at(r, 8), int16_t(0));
    QCOMPARE(i16_at(r, 10), int16_t(0));
    QCOMPARE(r.mid(12, 100), padded("Dunmarrow Keep Focus", 100));
    QCOMPARE(r.mid(112, 100), padded("Dunmarrow", 100));
    QCOMPARE(f64_at(r, 412), ole_from_date(QDate(2026, 3, 14)));
    QCOMPARE(r.mid(620, 1000), padded("This is an example Checklist, present when the Checklist file is not found.", 1000));
    QCOMPARE(i16_at(r, 1620), int16_t(5));
    QCOMPARE(r.mid(1622, 1000), padded("Be Patient. Boredom is your enemy!", 1000));
    // Item 4 starts at 1622 + 4 * 1000. Item 5 is blank, matching TotalItems of 5.
    QCOMPARE(r.mid(1622 + 4000, 1000),
             padded("What industry is the company in? What is the company's place in the industry?", 1000));
    QCOMPARE(r.mid(1622 + 5000, 1000), QByteArray(1000, ' '));
    fx.restart();
    QCOMPARE(fx.core->Checklists.size(), 1);
    QCOMPARE(fx.core->Checklists[0].Item[1], QString("How much debt does the company have?"));
}

void TestRecords::checklist_load_skips_deleted_data() {
    QTest::addColumn<int>("records");
    QTest::addColumn<QList<int>>("deleted");
    QTest::addColumn<QList<int>>("loaded");  // file_idx of the loaded elements
    QTest::addColumn<int>("table_size");
    QTest::newRow("one record") << 1 << QList<int>{} << QList<int>{1} << 1;
    QTest::newRow("five, 2 and 4 deleted") << 5 << QList<int>{2, 4} << QList<int>{1, 3, 5} << 3;
    QTest::newRow("three, one deleted keeps a blank") << 3 << QList<int>{2} << QList<int>{1, 3} << 3;
    QTest::newRow("all deleted") << 2 << QList<int>{1, 2} << QList<int>{} << 2;
}

// Writes `records` checklists with the listed numbers marked deleted, reloads, and checks which
// lists come back in file order. Table elements after the loaded ones must be blank and not in
// use.
void TestRecords::checklist_load_skips_deleted() {
    QFETCH(int, records);
    QFETCH(QList<int>, deleted);
    QFETCH(QList<int>, loaded);
    QFETCH(int, table_size);
    CoreFixture fx;
    fx.start();
    Core& c = *fx.core;
    // The table is replaced by fresh copies of blank_checklist, named "List n" after their record
    // number n, which starts at 1.
    c.Checklists.resize(records);
    for (int i = 0; i < records; ++i) {
        c.Checklists[i] = c.blank_checklist;
        c.Checklists[i].Inuse = kTrue;
        c.Checklists[i].Name = QString("List %1").arg(i + 1);
        c.Checklists[i].deleted = to_flag(deleted.contains(i + 1));
    }
    c.save_checklist();
    fx.restart();
    QCOMPARE(fx.core->Checklists.size(), table_size);
    for (int i = 0; i < loaded.size(); ++i) {
        QCOMPARE(fx.core->Checklists[i].file_idx, loaded[i]);
        QCOMPARE(fx.core->Checklists[i].Name, QString("List %1").arg(loaded[i]));
    }
    for (int i = loaded.size(); i < table_size; ++i) QCOMPARE(fx.core->Checklists[i].Inuse, Flag(0));
}

// Checks the date conversions against known OLE values. Then checks that text is stored as single
// bytes of the Windows-1252 code page, in both directions.
void TestRecords::record_bytes_are_windows_1252_and_ole_dates() {
    // Stored values written out, not computed with the program's own conversions.
    QCOMPARE(ole_from_date(QDate(2026, 3, 14)), 46095.0);
    // A negative OLE value keeps its fraction as a positive time of day: -1.25 is one day before
    // the epoch day, at 06:00.
    QCOMPARE(ole_from_datetime(QDateTime(QDate(1899, 12, 29), QTime(6, 0))), -1.25);
    QCOMPARE(datetime_from_ole(-1.25), QDateTime(QDate(1899, 12, 29), QTime(6, 0)));
    QCOMPARE(date_from_ole(46095.0), QDate(2026, 3, 14));

    CoreFixture fx;
    fx.start();
    const QString cp = QString::fromUtf8("\u20AC\u2018\u2019\u00FF");  // 0x80 0x91 0x92 0xFF
    make_new_entry(*fx.core, "A" + cp, cp + " details");
    QVERIFY(fx.core->save_entry());
    QByteArray ent = read_file(fx.path("entries.dat"));
    const QByteArray r = ent.mid(3044);
    // 16 bytes are "A", the four code page bytes, then "<s>ACME<\s>" (11 bytes).
    QCOMPARE(r.mid(17, 16), QByteArray("A\x80\x91\x92\xFF<s>ACME<\\s>"));
    QCOMPARE(f64_at(r, 9), 46095.0);
    // VarData text starts at offset 11 of the first record, after the 11-byte header.
    QCOMPARE(read_file(fx.path("VarData.dat")).mid(11, 12), QByteArray("\x80\x91\x92\xFF details"));

    // Bytes planted in the file read back as the characters they stand for.
    ent.replace(3044 + 57, 5, QByteArray("\x93" "Buy\x94"));
    const double early = -1.25;
    quint64 bits;
    memcpy(&bits, &early, 8);
    // Plants the -1.25 date as raw little-endian bits at offset 9 of the entry record.
    qToLittleEndian<quint64>(bits, ent.data() + 3044 + 9);
    write_file(fx.path("entries.dat"), ent);
    fx.restart();
    const SummaryEntry& e = fx.core->SummaryData[0];
    QCOMPARE(e.security, "A" + cp);
    QCOMPARE(e.transaction, QString::fromUtf8("\u201CBuy\u201D"));
    QCOMPARE(e.entry_date, -1.25);
    QVERIFY(fx.core->load_entry(0));
    QCOMPARE(fx.core->current_entry.entry.other.text, cp + " details");
}

// Fills the web address, topic and file path, and the checklist book and web fields, to their full
// widths, each ending in a marker letter. It checks that no character is cut on save or load.
void TestRecords::full_width_fields() {
    CoreFixture fx;
    fx.start();
    Core& c = *fx.core;
    make_new_entry(c, "Wide", QString());
    SummaryEntry& e = c.current_entry.entry;
    const QString address = QString(199, u'a') + u'Z', topic = QString(99, u't') + u'Y', path = QString(199, u'p') + u'X';
    e.web.present = kTrue;
    e.web.address = address;
    e.web.reference_name = topic;
    e.file.present = kTrue;
    e.file.path = path;
    QVERIFY(c.save_entry());
    const QByteArray r = read_file(fx.path("entries.dat")).mid(3044);
    QCOMPARE(r.mid(92, 200), address.toLatin1());
    QCOMPARE(r.mid(292, 100), topic.toLatin1());
    QCOMPARE(r.mid(396, 200), path.toLatin1());
    // The marker letters sit in the last byte of each field: 92 + 200 - 1 = 291, 292 + 100 - 1 =
    // 391, 396 + 200 - 1 = 595.
    QCOMPARE(r.at(291), 'Z');
    QCOMPARE(r.at(391), 'Y');
    QCOMPARE(r.at(595), 'X');

    c.Checklists.resize(1);
    c.Checklists[0] = c.blank_checklist;
    c.Checklists[0].Inuse = kTrue;
    c.Checklists[0].Name = "Wide list";
    c.Checklists[0].BookRef = QString(99, u'b') + u'B';
    c.Checklists[0].WebSite = QString(99, u'w') + u'W';
    c.save_checklist();
    const QByteArray cl = read_file(fx.path("chklist.dat"));
    // In the checklist record the book reference is 100 bytes at 420 and the web site is 100 bytes
    // at 520.
    QCOMPARE(cl.mid(420, 100), (QString(99, u'b') + u'B').toLatin1());
    QCOMPARE(cl.mid(520, 100), (QString(99, u'w') + u'W').toLatin1());

    fx.restart();
    const SummaryEntry& back = fx.core->SummaryData[0];
    QCOMPARE(back.web.address, address);
    QCOMPARE(back.web.reference_name, topic);
    QCOMPARE(back.file.path, path);
    QCOMPARE(fx.core->Checklists[0].BookRef, QString(99, u'b') + u'B');
    QCOMPARE(fx.core->Checklists[0].WebSite, QString(99, u'w') + u'W');
}

void TestRecords::any_deleted_value_is_skipped_data() {
    QTest::addColumn<int>("deleted");
    QTest::addColumn<bool>("loaded");
    QTest::newRow("0 is live") << 0 << true;
    QTest::newRow("-1") << -1 << false;
    QTest::newRow("1") << 1 << false;
    QTest::newRow("2") << 2 << false;
}

// Any non-zero deleted flag skips the record, as the loader of the stored files does.
void TestRecords::any_deleted_value_is_skipped() {
    // Writes the stored deleted flag of the first entry (record 2, offset 7) as each row's value.
    // The entry is expected to load only when the flag is 0.
    QFETCH(int, deleted);
    QFETCH(bool, loaded);
    CoreFixture fx;
    fx.start();
    for (const char* name : {"First", "Second"}) {
        make_new_entry(*fx.core, name, QString());
        QVERIFY(fx.core->save_entry());
    }
    QByteArray ent = read_file(fx.path("entries.dat"));
    qToLittleEndian<int16_t>(int16_t(deleted), ent.data() + 3044 + 7);
    write_file(fx.path("entries.dat"), ent);
    fx.restart();
    QStringList names;
    for (const SummaryEntry& e : fx.core->SummaryData)
        if (e.Inuse == kTrue) names << e.security;
    QCOMPARE(names, loaded ? QStringList({"First", "Second"}) : QStringList({"Second"}));
}

void TestRecords::damaged_counts_are_clamped_data() {
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("last_item");    // entries.dat last_item_index as loaded
    QTest::addColumn<int>("total_items");  // chklist.dat TotalItems as loaded
    QTest::newRow("in range") << 3 << 3 << 3;
    QTest::newRow("30") << 30 << 29 << 30;
    QTest::newRow("huge") << 30000 << 29 << 30;
    QTest::newRow("negative") << -7 << -1 << 0;
}

// Plants the same stored count as a block's last_item_index (entry offset 712) and as the
// checklist's TotalItems (offset 1620). Loading clamps last_item_index to -1..29 and TotalItems to
// 0..30, so 30000 gives 29 and 30, and -7 gives -1 and 0.
void TestRecords::damaged_counts_are_clamped() {
    QFETCH(int, stored);
    CoreFixture fx;
    fx.start();
    make_new_entry(*fx.core, "Counted", QString());
    QVERIFY(fx.core->save_entry());
    fx.core->save_checklist();
    QByteArray ent = read_file(fx.path("entries.dat"));
    qToLittleEndian<int16_t>(int16_t(stored), ent.data() + 3044 + 712);
    write_file(fx.path("entries.dat"), ent);
    QByteArray cl = read_file(fx.path("chklist.dat"));
    qToLittleEndian<int16_t>(int16_t(stored), cl.data() + 1620);
    write_file(fx.path("chklist.dat"), cl);
    fx.restart();
    QTEST(int(fx.core->SummaryData[0].checklist[0].last_item_index), "last_item");
    QTEST(int(fx.core->Checklists[0].TotalItems), "total_items");
    QVERIFY(fx.core->load_entry(0));
    // With a non-negative count the entry still opens with its item text. The negative row only
    // checks that load_entry succeeds.
    if (stored >= 0) QCOMPARE(fx.core->current_entry.entry.checklist[0].Item[0].text, QString("Be patient."));
}

// A damaged chain 1 -> 2 -> 1: read once round, and rewritten without going back into 1.
void TestRecords::vardata_cycle_is_not_followed() {
    // A 200-character text makes the chain 1 -> 2, and record 2's next index is then pointed back
    // at 1.
    CoreFixture fx;
    fx.start();
    Core& c = *fx.core;
    QFile f;
    QVERIFY(c.open_vardata(f));
    int32_t index = c.next_vardata_index;
    QVERIFY(c.write_vardata(f, index, QString(100, u'a') + QString(100, u'b')));
    f.close();
    QByteArray var = read_file(fx.path("VarData.dat"));
    qToLittleEndian<int32_t>(1, var.data() + 111 + 7);  // record 2 points back at 1
    write_file(fx.path("VarData.dat"), var);
    QVERIFY(c.open_vardata(f));
    QString back;
    uint8_t format;
    int32_t owner;
    // The read stops when the chain returns to a record already read, giving the 200 characters
    // once.
    QVERIFY(c.read_vardata(f, 1, back, format, owner));
    QCOMPARE(back, QString(100, u'a') + QString(100, u'b'));
    // Rewriting 350 characters needs four records. Record 2 now points to 3 instead of back to 1,
    // and the last two records are appended, so the chain becomes 1 -> 2 -> 3 -> 4 with no loop.
    QVERIFY(c.write_vardata(f, index, QString(100, u'c') + QString(100, u'd') + QString(100, u'e') + QString(50, u'f')));
    f.close();
    var = read_file(fx.path("VarData.dat"));
    QCOMPARE(var.size(), 4 * 111);
    QCOMPARE(QList<int>({i32_at(var, 7), i32_at(var, 111 + 7), i32_at(var, 222 + 7), i32_at(var, 333 + 7)}),
             QList<int>({2, 3, 4, 0}));
    QCOMPARE(var.mid(11, 100), QByteArray(100, 'c'));
    QCOMPARE(var.mid(222 + 11, 100), QByteArray(100, 'e'));
    QVERIFY(c.open_vardata(f));
    QVERIFY(c.read_vardata(f, 1, back, format, owner));
    QCOMPARE(back.size(), 350);
}

void TestRecords::unreadable_item_texts_keep_chains_data() {
    QTest::addColumn<bool>("past_the_end");
    QTest::newRow("index past the end of VarData.dat") << true;
    QTest::newRow("VarData.dat cut after the start") << false;
}

// Item texts and comments that cannot be read come back unknown, not empty: a save keeps
// their chains, and the user is told once.
void TestRecords::unreadable_item_texts_keep_chains() {
    // Either the entry's item chains point past the end of VarData.dat (9999 and 8888), or the
    // file is cut to its first record. Both item 0 chains then fail to read, while the details in
    // record 1 still read.
    QFETCH(bool, past_the_end);
    CoreFixture fx;
    fx.start();
    make_new_entry(*fx.core, "Kept", "Details.");
    QVERIFY(fx.core->save_entry());
    QByteArray ent = read_file(fx.path("entries.dat"));
    int32_t text = 2, comment = 3;
    if (past_the_end) {
        text = 9999, comment = 8888;
        qToLittleEndian<int32_t>(text, ent.data() + 3044 + 716);
        qToLittleEndian<int32_t>(comment, ent.data() + 3044 + 720);
        write_file(fx.path("entries.dat"), ent);
    }
    fx.restart();
    Core& c = *fx.core;
    const QByteArray var = read_file(fx.path("VarData.dat"));
    if (!past_the_end) write_file(fx.path("VarData.dat"), var.left(111));  // only the details remain
    // Clearing the boxes makes the counts below see only the messages from this load_entry.
    fx.messages.boxes.clear();
    QVERIFY(c.load_entry(0));
    QCOMPARE(fx.messages.box_texts().filter("Some checklist texts of this entry could not be read").size(), 1);
    // The single box is the notice about checklist texts. The details read normally and raise no
    // box.
    QCOMPARE(fx.messages.boxes.size(), 1);
    QCOMPARE(c.current_entry.entry.checklist[0].Item[0].text, QString());
    c.current_entry.entry.price = 770000;
    QVERIFY(c.save_entry());
    const QByteArray saved = read_file(fx.path("entries.dat")).mid(3044);
    QCOMPARE(i64_at(saved, 82), int64_t(770000));
    // After an edit and save, the item's text and comment chain numbers are written back
    // unchanged, so the texts can be read again once VarData.dat is whole.
    QCOMPARE(i32_at(saved, 716), text);
    QCOMPARE(i32_at(saved, 720), comment);
    if (!past_the_end) {
        write_file(fx.path("VarData.dat"), var);
        fx.restart();
        QVERIFY(fx.core->load_entry(0));
        QCOMPARE(fx.core->current_entry.entry.checklist[0].Item[0].text, QString("Be patient."));
        QCOMPARE(fx.core->current_entry.entry.checklist[0].Item[0].comment, QString("I am."));
    }
}

// An item with no text but a comment keeps its comment through a save, a reload, and a second save
// of the reloaded entry.
void TestRecords::comment_of_an_empty_item_is_read() {
    CoreFixture fx;
    fx.start();
    make_new_entry(*fx.core, "Lonely", QString());
    fx.core->current_entry.entry.checklist[0].Item[1].text.clear();
    fx.core->current_entry.entry.checklist[0].Item[1].comment = "A comment without a question.";
    QVERIFY(fx.core->save_entry());
    fx.restart();
    QVERIFY(fx.core->load_entry(0));
    QCOMPARE(fx.core->current_entry.entry.checklist[0].Item[1].comment, QString("A comment without a question."));
    fx.core->current_entry.entry.price = 1;
    QVERIFY(fx.core->save_entry());
    fx.restart();
    QVERIFY(fx.core->load_entry(0));
    QCOMPARE(fx.core->current_entry.entry.checklist[0].Item[1].comment, QString("A comment without a question."));
}

// A reload that cannot open entries.dat keeps the table as it was.
void TestRecords::reload_keeps_table_when_file_cannot_open() {
    // Three entries are saved, so the table read back after restart has three elements.
    CoreFixture fx;
    fx.start();
    for (const char* name : {"One", "Two", "Three"}) {
        make_new_entry(*fx.core, name, QString());
        QVERIFY(fx.core->save_entry());
    }
    fx.restart();
    Core& c = *fx.core;
    QCOMPARE(c.SummaryData.size(), 3);
    // The real file is moved aside and a directory takes its name, so load_summary_data cannot
    // open it.
    QFile::rename(fx.path("entries.dat"), fx.path("entries.bak"));
    QVERIFY(QDir(fx.dir.path()).mkdir("entries.dat"));
    c.load_summary_data();
    QVERIFY(fx.messages.box_texts().last().startsWith("Error: Reading Summary file failed: "));
    // The failed reload reports an error, leaves the table's three elements as they were, and the
    // test expects next_summary_record to read 0.
    QCOMPARE(c.SummaryData.size(), 3);
    QCOMPARE(c.SummaryData[2].security, QString("Three"));
    QCOMPARE(c.next_summary_record, 0);
}

// Runs the test slots with a QCoreApplication and no GUI. The moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestRecords)
#include "tst_records.moc"

// Damaged data files: the loaders take what is sound, never crash, and never write
// over what is stored.
#include "core/codepage.h"
#include "core/ole_date.h"
#include "core/record_io.h"
#include "core/text_helpers.h"
#include "support/fakes.h"
#include "support/file_stamp.h"
#include "support/process_memory.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QtTest>
#include <cmath>
#include <new>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace qb;
using namespace qb::test;

namespace {

QByteArray random_bytes(QRandomGenerator& rng, int size) {
    QByteArray b(size, Qt::Uninitialized);
    for (char& c : b) c = char(rng.bounded(256));
    return b;
}

// A sound program folder with two entries, texts and a checklist, to be damaged.
void make_sound_folder(CoreFixture& fx) {
    fx.start();
    Core& c = *fx.core;
    for (int n = 0; n < 2; ++n) {
        SummaryEntry* started = start_new_entry(c);
        QVERIFY(started);
        SummaryEntry& e = *started;
        e.security = QString("Sec %1").arg(n);
        e.other.present = kTrue;
        e.other.text = QString(230, u'd');
        e.checklist[0].Inuse = kTrue;
        e.checklist[0].last_item_index = 0;
        e.checklist[0].Item[0].text = "item";
        QVERIFY(c.save_entry());
    }
    c.save_checklist();
    QVERIFY(c.save_preferences());
}

// Loads as the start-up does, opens every element, then checks that no data file
// changed (logs.txt aside).
void load_and_open_everything(CoreFixture& fx) {
    QMap<QString, QByteArray> before;
    for (const char* name : {"entries.dat", "chklist.dat", "VarData.dat", "pref.dat"})
        before[name] = read_file(fx.path(name));
    fx.restart();
    Core& c = *fx.core;
    for (int32_t i = 0; i <= c.maxSummarydata_index(); ++i) c.load_entry(i);
    c.goto_previous_entry();
    c.goto_next_entry();
    for (auto it = before.constBegin(); it != before.constEnd(); ++it)
        QCOMPARE(read_file(fx.path(it.key())), it.value());
}

} // namespace

class TestBadInput : public QObject {
    Q_OBJECT

private slots:
    void damaged_files_data();
    void damaged_files();
    void truncated_at_every_size_data();
    void truncated_at_every_size();
    void garbage_preferences();
    void empty_files();
    void oversized_entries_file_is_left_alone();
    void short_memory_loads_the_newest_entries();
    void short_memory_search_halves_data();
    void short_memory_search_halves();
};

void TestBadInput::damaged_files_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("seed");
    for (const char* file : {"entries.dat", "chklist.dat", "VarData.dat", "pref.dat"})
        for (int seed = 1; seed <= 12; ++seed)
            QTest::newRow(qPrintable(QString("%1 #%2").arg(file).arg(seed))) << QString(file) << seed;
}

void TestBadInput::damaged_files() {
    QFETCH(QString, file);
    QFETCH(int, seed);
    QRandomGenerator rng(seed);
    CoreFixture fx;
    make_sound_folder(fx);
    QByteArray bytes = read_file(fx.path(file));
    switch (seed % 4) {
    case 0:  // all garbage, of a random size up to 40 records
        bytes = random_bytes(rng, rng.bounded(1, 40 * 3044));
        break;
    case 1:  // random bytes flipped in place
        for (int i = 0; i < 64 && !bytes.isEmpty(); ++i) bytes[rng.bounded(int(bytes.size()))] = char(rng.bounded(256));
        break;
    case 2:  // cut short at a random point
        bytes.truncate(rng.bounded(int(bytes.size()) + 1));
        break;
    case 3:  // oversized: garbage appended
        bytes += random_bytes(rng, rng.bounded(1, 200000));
        break;
    }
    write_file(fx.path(file), bytes);
    load_and_open_everything(fx);
}

void TestBadInput::truncated_at_every_size_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("record");
    QTest::newRow("entries.dat") << "entries.dat" << 3044;
    QTest::newRow("VarData.dat") << "VarData.dat" << 111;
}

void TestBadInput::truncated_at_every_size() {
    QFETCH(QString, file);
    QFETCH(int, record);
    CoreFixture fx;
    make_sound_folder(fx);
    const QByteArray whole = read_file(fx.path(file));
    for (qsizetype cut = 0; cut < whole.size(); cut += record / 7 + 1) {
        write_file(fx.path(file), whole.left(cut));
        load_and_open_everything(fx);
    }
}

void TestBadInput::garbage_preferences() {
    QRandomGenerator rng(99);
    CoreFixture fx;
    fx.start();
    for (int round = 0; round < 30; ++round) {
        // Fragments of tags mixed with noise.
        QString text;
        const QStringList parts{"<tiponstartup>", "<\\tiponstartup>", "<nexttipindex>", "<\\nexttipindex>", "<trans_type>",
                                "<\\trans_type>", "<textcolor>", "<custom_links>", "<\\custom_links>", ",,", "<websec>", "9999"};
        for (int i = 0; i < 40; ++i)
            text += rng.bounded(2) ? parts[rng.bounded(int(parts.size()))] : decode_cp1252(random_bytes(rng, 5));
        write_file(fx.path("pref.dat"), encode_cp1252(text));
        fx.restart();
        const Core& c = *fx.core;
        QVERIFY(c.tiponstartup == u"y" || c.tiponstartup == u"n");
        QVERIFY(numeric_value(c.nexttipindex) >= 0 && numeric_value(c.nexttipindex) <= kMaxTipIndex);
        for (const QString& t : c.trans_type) QVERIFY(!t.isEmpty());
    }
}

void TestBadInput::empty_files() {
    CoreFixture fx;
    for (const char* name : {"entries.dat", "chklist.dat", "VarData.dat", "pref.dat"}) write_file(fx.path(name), {});
    fx.start();
    const Core& c = *fx.core;
    QCOMPARE(c.SummaryData.size(), 2);
    QCOMPARE(c.Checklists.size(), 1);  // the example
    QCOMPARE(c.next_summary_record, 1);
    QCOMPARE(c.next_vardata_index, 1);
    QCOMPARE(c.num_summary_file_records, 0);
}

// An entries.dat far larger than any real journal is refused at once with a message naming
// its size and the limit, and is neither read nor written afterwards.
void TestBadInput::oversized_entries_file_is_left_alone() {
    CoreFixture fx;
    make_sound_folder(fx);
    const QString path = fx.path("entries.dat");
    const QByteArray vardata = read_file(fx.path("VarData.dat"));
    // Sparse: no data blocks, so a rewrite would show in the blocks as in the times.
    QVERIFY(::truncate(QFile::encodeName(path).constData(), (qint64(1) << 30) + 1) == 0);
    const FileStamp before = stamp_of(path);
    QVERIFY(before.inode >= 0);
    fx.messages.boxes.clear();
    fx.restart();
    Core& c = *fx.core;
    const QStringList boxes = fx.messages.box_texts();
    QVERIFY2(boxes.filter("Error: Reading Summary file failed: ")
                     .filter(": the file is too large (1073741825 bytes, at most 1073741824). The file is left as it is")
                     .size() == 1,
             qPrintable(boxes.join(u'\n')));
    QCOMPARE(c.SummaryData.size(), 2);
    QVERIFY(!c.SummaryData[0].is_live());

    SummaryEntry* e = start_new_entry(c);
    QVERIFY(e);
    e->security = "Refused";
    e->other.present = kTrue;
    e->other.text = "details";
    fx.messages.boxes.clear();
    QVERIFY(!c.save_entry());
    QCOMPARE(fx.messages.box_texts().size(), 1);
    QVERIFY2(fx.messages.box_texts()[0].startsWith("Error: Data NOT Saved. "), qPrintable(fx.messages.box_texts()[0]));
    QCOMPARE(stamp_of(path), before);
    QCOMPARE(read_file(fx.path("VarData.dat")), vardata);
}

// With too little memory for the whole table with its texts, a start in a child process
// whose address space is limited loads the newest entries that fit and says so; no
// std::bad_alloc ends it.
void TestBadInput::short_memory_loads_the_newest_entries() {
#ifdef __SANITIZE_ADDRESS__
    QSKIP("AddressSanitizer reserves its shadow in the address space and ends a process whose "
          "allocation fails instead of throwing std::bad_alloc");
#endif
    // The child's part: a fresh process, so that every byte it takes counts in its address space.
    const QStringList child = qEnvironmentVariable("QB_LIMITED_START").split(u'\n');
    if (child.size() == 3) {
        CoreFixture fx;
        fx.core = std::make_unique<Core>(child[0], fx.platform());
        const qint64 before_kb = status_kb("VmSize");
        const qint64 room = child[1].toLongLong();
        rlimit limit{};
        limit.rlim_cur = limit.rlim_max = rlim_t(before_kb * 1024 + room);
        QVERIFY(room < 0 || setrlimit(RLIMIT_AS, &limit) == 0);
        fx.start();
        const qint64 growth = (status_kb("VmSize") - before_kb) * 1024;
        int32_t loaded = 0, lowest = INT32_MAX, highest = 0;
        for (const SummaryEntry& e : std::as_const(fx.core->SummaryData)) {
            if (!e.is_live()) continue;
            ++loaded;
            lowest = std::min(lowest, e.file_idx);
            highest = std::max(highest, e.file_idx);
        }
        fx.core.reset();
        write_file(child[2], QString("%1 %2 %3 %4\n").arg(growth).arg(loaded).arg(lowest).arg(highest).toUtf8() +
                                 fx.messages.box_texts().join(u'\n').toUtf8());
        return;
    }

    CoreFixture fx;
    fx.start();
    // Each entry with an address and a path of its own: texts beside the table.
    constexpr int32_t kEntries = 20000;
    QByteArray file(kEntryRecordSize, '\0');  // record 1 holds no entry
    file.reserve(qsizetype(kEntries + 1) * kEntryRecordSize);
    for (int32_t r = 2; r <= kEntries + 1; ++r) {
        RecordWriter w(kEntryRecordSize);
        w.i32(0, r);
        w.u8(4, 1);
        w.i16(5, kTrue);
        w.f64(9, ole_from_date(QDate(2020, 1, 1).addDays(r % 1000)));
        w.text(17, 40, "Security");
        w.text(57, 25, "Buy");
        w.i16(90, kTrue);
        w.text(92, 200, QString("http://example.org/%1/").arg(r).leftJustified(200, u'a'));
        w.text(292, 100, QString());
        w.i16(392, kTrue);
        w.text(396, 200, QString("/home/user/%1/").arg(r).leftJustified(200, u'b'));
        for (int k = 0; k < kChecklistBlocks; ++k) w.text(608 + 406 * k + 4, 100, QString());
        file += w.bytes();
    }
    write_file(fx.path("entries.dat"), file);
    fx.core.reset();
    // A start in a child process, its address space limited to what it holds before the
    // start plus room (-1: no limit). Its first line: the growth of its address space, the
    // entries loaded, the lowest and the highest record number loaded; then its boxes.
    const QString report = fx.path("report.txt");
    auto start_in_child = [&](qint64 room) -> QStringList {
        QFile::remove(report);
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QB_LIMITED_START", fx.dir.path() + u'\n' + QString::number(room) + u'\n' + report);
        p.setProcessEnvironment(env);
        p.start(QCoreApplication::applicationFilePath(), {"short_memory_loads_the_newest_entries"});
        if (!p.waitForFinished(120000)) return {"the start did not end"};
        if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
            return {"the start failed: " + QString::fromUtf8(p.readAllStandardOutput().right(2000) + p.readAllStandardError().right(2000))};
        return QString::fromUtf8(read_file(report)).split(u'\n');
    };
    auto figure = [](const QStringList& lines, int k) { return lines.value(0).split(u' ').value(k).toLongLong(); };

    const QStringList whole = start_in_child(-1);
    QCOMPARE(figure(whole, 1), qint64(kEntries));
    // Room for the whole table, and for less than half of the texts beside it.
    const qint64 table = qint64(sizeof(SummaryEntry)) * kEntries;
    const qint64 texts = figure(whole, 0) - table;
    QVERIFY2(texts > table / 8, qPrintable(whole.value(0)));
    const QStringList lines = start_in_child(table + texts * 2 / 5);
    QVERIFY2(figure(lines, 3) > 0, qPrintable(lines.join(u'\n')));
    const qint64 loaded = figure(lines, 1), lowest = figure(lines, 2), highest = figure(lines, 3);
    QVERIFY2(loaded > 0 && loaded < kEntries, qPrintable(lines.value(0)));
    QCOMPARE(highest, qint64(kEntries + 1));  // the newest entry
    QCOMPARE(highest - lowest + 1, loaded);
    QVERIFY2(lines.filter("Error: Not enough memory to load every entry of ")
                     .filter(QString(": the newest %1 are shown.").arg(loaded))
                     .size() == 1,
             qPrintable(lines.join(u'\n')));
}

void TestBadInput::short_memory_search_halves_data() {
    QTest::addColumn<bool>("texts");  // short of memory for the texts read into the table, else for the table
    QTest::newRow("memory for the table of 1,000 entries") << false;
    QTest::newRow("memory for the table of 20,000 entries, for the texts of 1,000") << true;
}

// Near the largest entries.dat read and short of memory, the load halves what it tries,
// for the table and for the texts alike: at most as many tries as halving the whole count
// down to one entry takes, where steps of a fixed size took thousands, each a re-read. It
// ends within half of what fits, with the newest entries.
void TestBadInput::short_memory_search_halves() {
    QFETCH(bool, texts);
    CoreFixture fx;
    const QString path = fx.path("entries.dat");
    const int32_t count = int32_t((qint64(1) << 30) / kEntryRecordSize);
    write_file(path, {});
    // Sparse: blank records, of which only the newest are read.
    QVERIFY(::truncate(QFile::encodeName(path).constData(), qint64(count) * kEntryRecordSize) == 0);
    const int32_t table_fits = texts ? 20000 : 1000, texts_fit = 1000;
    int table_tries = 0, text_tries = 0;
    fx.core->summary_memory_probe = [&](int32_t entries, bool for_texts) {
        ++(for_texts ? text_tries : table_tries);
        if (entries > (for_texts ? texts_fit : table_fits)) throw std::bad_alloc();
    };
    fx.start();
    const int halvings = int(std::ceil(std::log2(double(count)))) + 1;
    QVERIFY2(table_tries <= halvings && text_tries <= halvings,
             qPrintable(QString("tries: %1 of the table, %2 of the texts").arg(table_tries).arg(text_tries)));
    const Core& c = *fx.core;
    int32_t loaded = 0, highest = 0;
    for (const SummaryEntry& e : c.SummaryData) {
        if (e.file_idx > 0) ++loaded;
        highest = std::max(highest, e.file_idx);
    }
    QVERIFY2(loaded > std::min(table_fits, texts_fit) / 2 && loaded <= std::min(table_fits, texts_fit),
             qPrintable(QString::number(loaded)));
    QCOMPARE(highest, count);
    QVERIFY2(fx.messages.box_texts()
                     .filter("Error: Not enough memory to load every entry of ")
                     .filter(QString(": the newest %1 are shown.").arg(loaded))
                     .size() == 1,
             qPrintable(fx.messages.box_texts().join(u'\n')));
}

QTEST_GUILESS_MAIN(TestBadInput)
#include "tst_bad_input.moc"

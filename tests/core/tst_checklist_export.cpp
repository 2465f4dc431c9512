// Checklist export files: the exact text written, the round trip, and every refusal.
#include "core/checklist_export.h"
#include "core/ole_date.h"
#include "support/fakes.h"
#include "support/growth.h"
#include "support/process_memory.h"

#include <QDir>
#include <QLocale>
#include <QtTest>

using namespace qb;
using namespace qb::test;

namespace {

// Every exported field is filled. Name has blanks at both ends and each item has a trailing blank,
// so the exact-text and round-trip tests can see that the export trims them. file_idx 7 and ShowIt
// 1 let round_trip check that neither survives the file.
Checklist sample_checklist(int items) {
    Checklist c;
    c.file_idx = 7;
    c.ShowIt = 1;
    c.Inuse = kTrue;
    c.Version = 3;
    c.Name = "  Value Rules ";
    c.Author = "A. Reader";
    c.BookRef = "The Patient Investor, ch. 4";
    c.Copyright = QString::fromUtf8("© 2024");
    // 2024-03-14 at 14:30. Under the en_US default that init sets, this is written as "3/14/2024
    // 2:30:00 PM".
    c.Date = ole_from_datetime(QDateTime(QDate(2024, 3, 14), QTime(14, 30)));
    c.WebSite = "http://example.org/rules";
    c.WhyUse = "Keeps me calm.\r\nSecond line.";
    c.TotalItems = int16_t(items);
    // Slots count from 0 but their text counts from 1. With items 2, slots 0 and 1 hold "Item
    // number 1 " and "Item number 2 ", and the other slots are left as the Checklist default.
    for (int j = 0; j < items; ++j) c.Item[size_t(j)] = QStringLiteral("Item number %1 ").arg(j + 1);
    return c;
}

// Puts the header line the import checks, with its CRLF, before body. This lets refusal and
// tolerance rows build files without the export. toLatin1 keeps one byte per character.
QByteArray export_file(const QString& body) { return ("Quorbelix Checklist Export: 1.0\r\n" + body).toLatin1(); }

// A started Core; the fresh folder's "no checklist file" notice is not part of any test.
void start_quietly(CoreFixture& fx) {
    fx.start();
    // Starting from an empty box list lets each test count only the boxes its own calls raise.
    fx.messages.boxes.clear();
}

// Forms one line in the export's tag style, closed with a backslash. For example, tag("Name", "N")
// gives "<Name>N<\Name>" followed by CRLF.
QString tag(const QString& key, const QString& value) { return "<" + key + ">" + value + "<\\" + key + ">\r\n"; }

// An export file of size bytes: the header, then unit over and over ("%1" its number), then blanks.
QByteArray file_of_units(const QByteArray& unit, qsizetype size) {
    // The loop stops before a unit would pass size, and the blanks then pad the file to exactly
    // size. For example, the header is 33 bytes, so unit "<a>" at size 1<<15 fits 10911 units
    // (32733 bytes) and two blanks.
    QByteArray bytes = "Quorbelix Checklist Export: 1.0\r\n";
    for (int i = 0;; ++i) {
        // replace works in place on a copy, so unit keeps its "%1" for the next number. A unit
        // such as "<k%1>x<\k%1>" then gives distinct keys k0, k1, k2 and so on.
        const QByteArray u = QByteArray(unit).replace("%1", QByteArray::number(i));
        if (bytes.size() + u.size() > size) break;
        bytes += u;
    }
    return bytes + QByteArray(size - bytes.size(), ' ');
}

} // namespace

class TestChecklistExport : public QObject {
    Q_OBJECT

private slots:
    // Several tests set QLocale::setDefault, and the date form in the file depends on it. Setting
    // en_US before each test keeps an earlier test's locale, even a failed one's, from reaching
    // the next.
    void init() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void cleanup() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void export_writes_exact_text();
    void round_trip_data();
    void round_trip();
    void import_refusals_data();
    void import_refusals();
    void import_tolerates_data();
    void import_tolerates();
    void dates_data();
    void dates();
    void export_date_in_regional_form_data();
    void export_date_in_regional_form();
    void export_failure_is_reported();
    void import_takes_linear_time_data();
    void import_takes_linear_time();
    // Reuses the linear-time rows, so time and memory are checked on the same tag shapes.
    void import_takes_little_memory_data() { import_takes_linear_time_data(); }
    void import_takes_little_memory();
    void date_of_many_blanks_takes_linear_time_data();
    void date_of_many_blanks_takes_linear_time();
};

// Only Item1 and Item2 appear below although Item[2] holds text, so the export writes items only
// up to TotalItems. file_idx, ShowIt and Inuse are not written.
void TestChecklistExport::export_writes_exact_text() {
    CoreFixture fx;
    start_quietly(fx);
    Checklist c = sample_checklist(2);
    c.Item[2] = "beyond the count";
    fx.core->Checklists.append(c);
    const QString path = fx.path("out.txt");
    // The checklist was just appended, so the largest index names it.
    fx.core->export_checklist(path, int16_t(fx.core->maxChecklists_index()));

    const QByteArray expected = "Quorbelix Checklist Export: 1.0\r\n"
                                "<Name>Value Rules<\\Name>\r\n"
                                "<Author>A. Reader<\\Author>\r\n"
                                "<BookRef>The Patient Investor, ch. 4<\\BookRef>\r\n"
                                "<Copyright>\xA9 2024<\\Copyright>\r\n"
                                "<Date>3/14/2024 2:30:00 PM<\\Date>\r\n"
                                "<TotalItems>2<\\TotalItems>\r\n"
                                "<Version>3<\\Version>\r\n"
                                "<WebSite>http://example.org/rules<\\WebSite>\r\n"
                                "<WhyUse>Keeps me calm.\r\nSecond line.<\\WhyUse>\r\n"
                                "<Item1>Item number 1<\\Item1>\r\n"
                                "<Item2>Item number 2<\\Item2>\r\n"
                                "\r\n";
    QCOMPARE(read_file(path), expected);
    QCOMPARE(fx.messages.boxes.size(), 0);
}

// Thirty is the most items a file may name (31 is refused in import_refusals). Zero shows that an
// empty list survives. de_DE puts the date through a day-first form.
void TestChecklistExport::round_trip_data() {
    QTest::addColumn<int>("items");
    QTest::addColumn<QString>("locale");
    QTest::newRow("one item") << 1 << "en_US";
    QTest::newRow("thirty items") << 30 << "en_US";
    QTest::newRow("no items") << 0 << "en_US";
    QTest::newRow("day-first locale") << 5 << "de_DE";
}

void TestChecklistExport::round_trip() {
    QFETCH(int, items);
    QFETCH(QString, locale);
    CoreFixture fx;
    start_quietly(fx);
    // The locale is set after the start, so both the export and the import write and read the date
    // in this locale's form.
    QLocale::setDefault(QLocale(locale));
    const Checklist c = sample_checklist(items);
    fx.core->Checklists.append(c);
    const QString path = fx.path("round.txt");
    fx.core->export_checklist(path, int16_t(fx.core->maxChecklists_index()));
    if (items == 30) QVERIFY(read_file(path).contains("<Item30>Item number 30<\\Item30>"));

    // Starting from blank_checklist, the fields compared below can only match if the file brought
    // them.
    Checklist r = fx.core->blank_checklist;
    QVERIFY(fx.core->import_checklist(r, path));
    QCOMPARE(r.Name, QString("Value Rules"));
    QCOMPARE(r.Author, c.Author);
    QCOMPARE(r.BookRef, c.BookRef);
    QCOMPARE(r.Copyright, c.Copyright);
    QCOMPARE(r.WebSite, c.WebSite);
    QCOMPARE(r.WhyUse, c.WhyUse);
    QCOMPARE(r.TotalItems, c.TotalItems);
    QCOMPARE(r.Version, c.Version);
    for (int j = 0; j < items; ++j) QCOMPARE(r.Item[size_t(j)], QStringLiteral("Item number %1").arg(j + 1));
    QCOMPARE(datetime_from_ole(r.Date), QDateTime(QDate(2024, 3, 14), QTime(14, 30)));
    // The file does not carry file_idx or ShowIt. The import gives 0 for both, Inuse true and
    // deleted false, whatever the exported checklist held.
    QCOMPARE(r.file_idx, 0);
    QCOMPARE(r.ShowIt, int16_t(0));
    QCOMPARE(r.Inuse, kTrue);
    QCOMPARE(r.deleted, kFalse);
    QCOMPARE(fx.messages.boxes.size(), 0);
}

void TestChecklistExport::import_refusals_data() {
    QTest::addColumn<QByteArray>("content");  // "(none)": no file at all
    QTest::addColumn<QString>("message");     // the start of the one box shown

    // The header must match exactly: another case, a leading blank or another spelling fails on
    // the first line. A missing file fails earlier, as unreadable.
    const QString first_line = "Error: File not formated correctly (first line is incorrect)";
    const QString unreadable = "Error: Unable to read the imported checklist file. Error: ";
    const QString good = tag("Name", "N") + tag("TotalItems", "1") + tag("Item1", "x");
    QTest::newRow("missing file") << QByteArray("(none)") << unreadable;
    QTest::newRow("empty file") << QByteArray() << first_line;
    QTest::newRow("no header") << good.toLatin1() << first_line;
    QTest::newRow("header in other case") << ("quorbelix Checklist Export: 1.0\r\n" + good).toLatin1() << first_line;
    QTest::newRow("blank before header") << (" Quorbelix Checklist Export: 1.0\r\n" + good).toLatin1() << first_line;
    QTest::newRow("other program's header") << ("Quorbelux Checklist Export: 1.0\r\n" + good).toLatin1() << first_line;
    // Counts outside 0 to 30 are refused, as are counts and versions that do not fit 16 bits. The
    // message names the value as written, for example "the item count 70000".
    QTest::newRow("31 items") << export_file(tag("Name", "N") + tag("TotalItems", "31")) << unreadable + "the item count 31";
    QTest::newRow("negative count") << export_file(tag("Name", "N") + tag("TotalItems", "-1"))
                                    << unreadable + "the item count -1";
    QTest::newRow("count beyond 16 bits") << export_file(tag("Name", "N") + tag("TotalItems", "70000"))
                                          << unreadable + "the item count 70000";
    QTest::newRow("version beyond 16 bits") << export_file(tag("Name", "N") + tag("Version", "40000"))
                                            << unreadable + "the version 40000";
    // A header with no tags, and tags never closed, both count as holding no checklist.
    QTest::newRow("header only") << export_file(QString()) << unreadable + "the file holds no checklist";
    QTest::newRow("tags never closed") << export_file("<Name>N<TotalItems>2<Item1>a") << unreadable + "the file holds no checklist";
    // 2 << 20 is 2,097,152 characters, twice the 1 << 20 bytes of the largest file read, so this
    // is refused by size.
    QTest::newRow("far too large") << export_file(QString(2 << 20, u'x')) << unreadable + "the file is too large";
}

// r holds values before the call. A refused import must leave them as they were and show exactly
// one box, whose text begins with the row's message.
void TestChecklistExport::import_refusals() {
    QFETCH(QByteArray, content);
    QFETCH(QString, message);
    CoreFixture fx;
    start_quietly(fx);
    const QString path = fx.path("in.txt");
    if (content != "(none)") write_file(path, content);

    Checklist r;
    r.Name = "keep me";
    r.TotalItems = 2;
    r.Item[0] = "kept";
    QVERIFY(!fx.core->import_checklist(r, path));
    QCOMPARE(r.Name, QString("keep me"));
    QCOMPARE(r.TotalItems, int16_t(2));
    QCOMPARE(r.Item[0], QString("kept"));
    QCOMPARE(fx.messages.boxes.size(), 1);
    QVERIFY2(fx.messages.boxes[0].second.startsWith(message), qPrintable(fx.messages.boxes[0].second));
}

void TestChecklistExport::import_tolerates_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("whyuse");
    // Slots past the list's length are not compared. An "old n" entry means that slot kept what r
    // held.
    QTest::addColumn<QStringList>("items");  // all 30 slots are checked against the first ones given

    // TotalItems 3 with only two item tags clears slot 3. Slot 4, beyond the count, keeps "old 4".
    QTest::newRow("missing item tag") << export_file(tag("Name", "N") + tag("TotalItems", "3") + tag("Item1", "a") +
                                                     tag("Item2", "b"))
                                      << "N" << "" << QStringList{"a", "b", "", "old 4"};
    // A first line of only "Quorbelix" ended by a bare LF passes the header check. Tags may come
    // in any order, and the last needs no line end.
    QTest::newRow("any order, no trailing line") << QByteArray("Quorbelix\n<Item2>b<\\Item2><TotalItems>2<\\TotalItems>"
                                                               "<Item1>a<\\Item1><Name>N<\\Name>")
                                                 << "N" << "" << QStringList{"a", "b", "old 3"};
    // The Item1 text inside WhyUse stays part of that value. Only the outer Item1 tag fills the
    // item, so slot 1 gets "real".
    QTest::newRow("value quoting another tag")
        << export_file(tag("Name", "N") + tag("WhyUse", "write <Item1>x<\\Item1> for an item") + tag("TotalItems", "1") +
                       tag("Item1", "real"))
        << "N" << "write <Item1>x<\\Item1> for an item" << QStringList{"real"};
    // A stray closing tag, an unclosed "<Open>" and "< >" are all skipped. TotalItems 1 leaves
    // slot 2 at "old 2".
    QTest::newRow("stray tags between items")
        << export_file("<\\Author>" + tag("Name", "N") + "<Open>" + tag("TotalItems", "1") + "< >" + tag("Item1", "a"))
        << "N" << "" << QStringList{"a", "old 2"};
    // Only the leading number is taken, so "2 items" counts as 2.
    QTest::newRow("count with text after it") << export_file(tag("Name", "N") + tag("TotalItems", "2 items") +
                                                             tag("Item1", "a") + tag("Item2", "b"))
                                              << "N" << "" << QStringList{"a", "b", "old 3"};
    // 2.5 rounds to 2, so Item3's "c" is not read and slot 3 keeps "old 3".
    QTest::newRow("count rounds half to even") << export_file(tag("Name", "N") + tag("TotalItems", "2.5") +
                                                              tag("Item1", "a") + tag("Item2", "b") + tag("Item3", "c"))
                                               << "N" << "" << QStringList{"a", "b", "old 3"};
    // With no count, no item slot changes and WhyUse comes back empty.
    QTest::newRow("name only") << export_file(tag("Name", "Lonely")) << "Lonely" << "" << QStringList{"old 1"};
}

void TestChecklistExport::import_tolerates() {
    QFETCH(QByteArray, content);
    QFETCH(QString, name);
    QFETCH(QString, whyuse);
    QFETCH(QStringList, items);
    CoreFixture fx;
    start_quietly(fx);
    const QString path = fx.path("in.txt");
    write_file(path, content);
    Checklist r;
    // All 30 slots start as "old n", so a slot the import cleared can be told from one it left
    // alone.
    for (int j = 0; j < kItemsPerChecklist; ++j) r.Item[size_t(j)] = QStringLiteral("old %1").arg(j + 1);

    QVERIFY(fx.core->import_checklist(r, path));
    QCOMPARE(fx.messages.boxes.size(), 0);
    QCOMPARE(r.Name, name);
    QCOMPARE(r.WhyUse, whyuse);
    for (int j = 0; j < items.size(); ++j) QCOMPARE(r.Item[size_t(j)], items[j]);
}

void TestChecklistExport::dates_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDateTime>("expected");
    // Every date that cannot be read gives this day at midnight, as the empty, garbage and
    // impossible-day rows show.
    const QDateTime today(QDate(2026, 3, 14), QTime(0, 0));  // the fake clock's day
    const QDate d(2024, 3, 14);
    QTest::newRow("regional") << "en_US" << "3/14/2024" << QDateTime(d, QTime(0, 0));
    QTest::newRow("regional with time") << "en_US" << "3/14/2024 2:30:00 PM" << QDateTime(d, QTime(14, 30));
    QTest::newRow("two-digit year") << "en_US" << "3/14/24" << QDateTime(d, QTime(0, 0));
    QTest::newRow("ISO date") << "en_US" << "2024-03-14" << QDateTime(d, QTime(0, 0));
    QTest::newRow("ISO date and time") << "en_US" << "2024-03-14T09:15:00" << QDateTime(d, QTime(9, 15));
    QTest::newRow("day-first regional") << "de_DE" << "14.03.2024" << QDateTime(d, QTime(0, 0));
    QTest::newRow("day-first with its own time") << "de_DE" << "14.03.2024 09:15:07" << QDateTime(d, QTime(9, 15, 7));
    QTest::newRow("day-first with a 12-hour time") << "de_DE" << "14.03.2024 9:15:07 PM" << QDateTime(d, QTime(21, 15, 7));
    QTest::newRow("24-hour time on a 12-hour system") << "en_US" << "3/14/2024 21:15:07" << QDateTime(d, QTime(21, 15, 7));
    // The month-first form of the export's own locale is still read as March 14 on a day-first
    // system.
    QTest::newRow("US file on day-first system") << "de_DE" << "3/14/2024" << QDateTime(d, QTime(0, 0));
    QTest::newRow("empty") << "en_US" << "" << today;
    QTest::newRow("garbage") << "en_US" << "next tuesday" << today;
    QTest::newRow("impossible day") << "en_US" << "2/30/2024" << today;
}

void TestChecklistExport::dates() {
    QFETCH(QString, locale);
    QFETCH(QString, text);
    QFETCH(QDateTime, expected);
    CoreFixture fx;
    start_quietly(fx);
    QLocale::setDefault(QLocale(locale));
    const QString path = fx.path("in.txt");
    // An empty text row means the file has no Date tag at all, not an empty one.
    write_file(path, export_file(tag("Name", "N") + (text.isEmpty() ? QString() : tag("Date", text))));
    Checklist r;
    QVERIFY(fx.core->import_checklist(r, path));
    QCOMPARE(datetime_from_ole(r.Date), expected);
}

void TestChecklistExport::export_date_in_regional_form_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QTime>("time");
    QTest::addColumn<QString>("expected");
    QTest::newRow("month first, 12-hour") << "en_US" << QTime(14, 5, 9) << "3/14/2024 2:05:09 PM";
    QTest::newRow("day first, 24-hour") << "de_DE" << QTime(14, 5, 9) << "14.03.2024 14:05:09";
    QTest::newRow("British") << "en_GB" << QTime(9, 5, 9) << "14/03/2024 09:05:09";
    // A time of exactly midnight is written as the date alone. Other times take the locale's form,
    // for example with a zero-padded hour in en_GB.
    QTest::newRow("midnight has no time") << "de_DE" << QTime(0, 0) << "14.03.2024";
}

void TestChecklistExport::export_date_in_regional_form() {
    QFETCH(QString, locale);
    QFETCH(QTime, time);
    QFETCH(QString, expected);
    CoreFixture fx;
    start_quietly(fx);
    QLocale::setDefault(QLocale(locale));
    Checklist c = sample_checklist(1);
    c.Date = ole_from_datetime(QDateTime(QDate(2024, 3, 14), time));
    fx.core->Checklists.append(c);
    const QString path = fx.path("out.txt");
    fx.core->export_checklist(path, int16_t(fx.core->maxChecklists_index()));
    const QString text = QString::fromLatin1(read_file(path));
    QVERIFY2(text.contains("<Date>" + expected + "<\\Date>"), qPrintable(text));
    // The file reads back to the same moment.
    Checklist r;
    QVERIFY(fx.core->import_checklist(r, path));
    // Whatever form the locale gives, the file must read back to the same date and time.
    QCOMPARE(datetime_from_ole(r.Date), QDateTime(QDate(2024, 3, 14), time));
}

void TestChecklistExport::export_failure_is_reported() {
    CoreFixture fx;
    start_quietly(fx);
    // The folder does not exist, so the write fails. One box is shown and no file is left behind.
    fx.core->export_checklist(fx.path("no such folder/out.txt"), 0);
    QCOMPARE(fx.messages.boxes.size(), 1);
    QVERIFY(fx.messages.boxes[0].second.startsWith("Error: Failure to export Checklist. Error: "));
    QVERIFY(!QFile::exists(fx.path("no such folder/out.txt")));

    // Boxes add up across calls, so this second failure is the box at index 1.
    fx.core->export_checklist(fx.path("out.txt"), 99);  // no such checklist
    QCOMPARE(fx.messages.boxes.size(), 2);
    QVERIFY(fx.messages.boxes[1].second.startsWith("Error: Failure to export Checklist. Error: "));
    QVERIFY(!QFile::exists(fx.path("out.txt")));
}

// Each row repeats a tag shape that a parser rescanning from every bracket or key would handle
// slowly. Rows with "%1" give a new key in each unit.
void TestChecklistExport::import_takes_linear_time_data() {
    QTest::addColumn<QByteArray>("unit");
    QTest::newRow("unclosed tags") << QByteArray("<a>");
    QTest::newRow("unclosed distinct tags") << QByteArray("<Item1>x<Item2>");
    QTest::newRow("lone opening brackets") << QByteArray("<");
    QTest::newRow("brackets, one far close") << QByteArray("<<ab");
    QTest::newRow("stray closing tags") << QByteArray("<\\Name>");
    QTest::newRow("closes before opens") << QByteArray("<\\a><a>");
    QTest::newRow("items of distinct keys") << QByteArray("<k%1>x<\\k%1>");
    QTest::newRow("closing tags of distinct keys") << QByteArray("<\\k%1>");
}

// Whatever tags a file holds, 32 times the bytes take about 32 times as long to import; a
// quadratic import takes 1024 times. The bound leaves room for the larger file's cache
// misses on a busy machine (up to 93 times seen with 24 copies running on 8 cores).
void TestChecklistExport::import_takes_linear_time() {
    QFETCH(QByteArray, unit);
    CoreFixture fx;
    fx.start();
    // 1 << 15 and 1 << 20 bytes: the large file is 32 times the small, which is the ratio the
    // bound of 256 is set against.
    write_file(fx.path("small.txt"), file_of_units(unit, 1 << 15));
    write_file(fx.path("large.txt"), file_of_units(unit, 1 << 20));  // the largest file that is read
    const Growth g = measure_growth([&](bool large) {
        Checklist c;
        // The result is not checked, since several shapes are refused. Only the time taken counts
        // here.
        fx.core->import_checklist(c, fx.path(large ? "large.txt" : "small.txt"));
    });
    QVERIFY2(g.ratio() < 256, qPrintable(g.text()));
}

// Whatever tags a file holds, its import takes a few times its size beside it: an index of
// every character took sixteen times its size, and one list per distinct key far more.
void TestChecklistExport::import_takes_little_memory() {
    QFETCH(QByteArray, unit);
    CoreFixture fx;
    fx.start();
    const QByteArray file = file_of_units(unit, 1 << 20);
    write_file(fx.path("large.txt"), file);
    Checklist c;
    PeakGrowth memory;
    fx.core->import_checklist(c, fx.path("large.txt"));
    // PeakGrowth is taken just before the import, so its figure, turned from KiB into bytes, holds
    // only what the import added.
    const qint64 grown = memory.kb() * 1024;
    // The bound is 8 MiB for this 1 MiB file. It is checked only where kMemoryBounded is set.
    if (kMemoryBounded) QVERIFY2(grown < 8 * file.size(), qPrintable(QString::number(grown)));
}

// Digit-blank pairs alone, after a real date, or with slashes: each row gives many places where a
// date could seem to end.
void TestChecklistExport::date_of_many_blanks_takes_linear_time_data() {
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<QByteArray>("unit");
    QTest::newRow("digits and blanks") << QByteArray() << QByteArray("1 ");
    QTest::newRow("a date, then digits and blanks") << QByteArray("3/14/2024 ") << QByteArray("1 ");
    QTest::newRow("slashes and blanks") << QByteArray() << QByteArray("1/ ");
}

// A date value of many blanks is no date: it takes the day of the import, and 32 times its
// length takes about 32 times as long, where a try of every blank as the end of the date
// took hundreds of times as long.
void TestChecklistExport::date_of_many_blanks_takes_linear_time() {
    QFETCH(QByteArray, head);
    QFETCH(QByteArray, unit);
    CoreFixture fx;
    start_quietly(fx);
    auto make = [&](const QString& name, qsizetype size) {
        // For the small file, 1 << 15 over the 2-byte unit "1 " gives 16384 repeats, a 32768-byte
        // value plus head.
        const QByteArray value = head + unit.repeated(size / unit.size());
        write_file(fx.path(name), export_file(tag("Name", "Blanks") + tag("Date", QString::fromLatin1(value))));
    };
    make("small.txt", 1 << 15);
    // Minus 100 leaves room for the header and tags, about 69 bytes or 79 with the head. This
    // keeps the file at or under 1 << 20 bytes, so it is read and not refused as too large.
    make("large.txt", (1 << 20) - 100);  // about the largest file that is read
    // Three rounds: a quadratic import of the large file takes half a minute.
    const Growth g = measure_growth(
        [&](bool large) {
            Checklist c;
            QVERIFY(fx.core->import_checklist(c, fx.path(large ? "large.txt" : "small.txt")));
            QCOMPARE(c.Name, QString("Blanks"));
            // Even with a valid date at its start, the whole value is no date, so the fake clock's
            // day is taken.
            QCOMPARE(date_from_ole(c.Date), QDate(2026, 3, 14));  // the fake clock's day
        },
        3);
    QVERIFY2(g.ratio() < 256, qPrintable(g.text()));
}

QTEST_MAIN(TestChecklistExport)
#include "tst_checklist_export.moc"

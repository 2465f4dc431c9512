// tips.txt and tour.txt: the readers, the shipped files, and files that cannot serve.
#include "support/fakes.h"
#include "support/process_memory.h"

#include <QtTest>

using namespace qb;
using namespace qb::test;

namespace {

// The source tree's folder, whose data/tips.txt and data/tour.txt are the files the program ships;
// the two shipped-file tests copy them into the fixture folder.
const QString kSourceDir = QStringLiteral(QB_SOURCE_DIR);

// One Summary Screen section line followed by count tips named "Tip 1" to "Tip count", all ending
// in CRLF; numbered_tips(3) is four lines, and tip N lands in slot N-1 until the table is full.
QByteArray numbered_tips(int count) {
    QByteArray b = "<Context>Summary Screen\r\n";
    for (int i = 1; i <= count; ++i) b += "Tip " + QByteArray::number(i) + "\r\n";
    return b;
}

// Section of the first tip in a context, found through tip_context_start; that start must already
// be a valid slot, so it is used only after the shipped file has set every context.
QString section_of(const Core& c, int context) { return c.tip_table[size_t(c.tip_context_start[size_t(context)])].section; }

} // namespace

class TestTipsTour : public QObject {
    Q_OBJECT

private slots:
    void shipped_tips_cover_every_context();
    void shipped_tour_has_eleven_slides();
    void tips_parsing_data();
    void tips_parsing();
    void tips_bad_files_data();
    void tips_bad_files();
    void tour_reading_data();
    void tour_reading();
    void files_at_their_cap_take_little_memory_data();
    void files_at_their_cap_take_little_memory();
};

// Each of the kTipContexts contexts must begin in its own section of the shipped file, compared
// without case, and the three transaction contexts must share one start.
void TestTipsTour::shipped_tips_cover_every_context() {
    CoreFixture fx;
    QVERIFY(QFile::copy(kSourceDir + "/data/tips.txt", fx.path("tips.txt")));
    Core& c = *fx.core;
    c.load_tips();
    QCOMPARE(fx.messages.boxes.size(), 0);

    // Indexed by context, so the order follows the context numbers; buy, sell and other
    // transaction all expect the one transactions section.
    const char* sections[kTipContexts] = {"summary screen", "detailed screen", "stock idea", "checklists",
                                          "add checklist", "transactions", "transactions", "transactions",
                                          "web page", "file reference", "call notes", "tool bar information"};
    for (int k = 0; k < kTipContexts; ++k) QCOMPARE(section_of(c, k).toLower(), QString(sections[k]));
    QCOMPARE(c.tip_context_start[tip_buy], c.tip_context_start[tip_sell]);
    QCOMPARE(c.tip_context_start[tip_buy], c.tip_context_start[tip_other_transaction]);
    // Back from the checklist editor the window shows the fourth checklists tip.
    QCOMPARE(c.tip_table[size_t(c.tip_context_start[tip_checklists] + 3)].section.toLower(), QString("checklists"));
    // The first tip of all is the overview that "First Tip" and the end of the tour show.
    QCOMPARE(c.tip_table[0].section, QString("Overview"));
    QVERIFY(c.last_tip_index > tip_tool_bar);
    QVERIFY(c.last_tip_index < kMaxTipIndex);  // room left: no tip was overwritten
    // Every filled slot up to last_tip_index holds both a tip and its section, and the slot right
    // after it is still empty; the check against kMaxTipIndex keeps that slot within the table.
    for (int i = 0; i <= c.last_tip_index; ++i) {
        QVERIFY(!c.tip_table[size_t(i)].tip.isEmpty());
        QVERIFY(!c.tip_table[size_t(i)].section.isEmpty());
    }
    QVERIFY(c.tip_table[size_t(c.last_tip_index + 1)].tip.isEmpty());
}

// count goes in as 11 and the lists have 12 entries, so slides 1 to kTourSlides can be written
// while slot 0, which the reader leaves alone, keeps its "untouched" mark.
void TestTipsTour::shipped_tour_has_eleven_slides() {
    CoreFixture fx;
    QVERIFY(QFile::copy(kSourceDir + "/data/tour.txt", fx.path("tour.txt")));
    int16_t count = 11;
    QStringList titles(12, "untouched"), texts(12, "untouched");
    QVERIFY(fx.core->load_tour_text(count, titles, texts));
    QCOMPARE(fx.messages.boxes.size(), 0);
    QCOMPARE(titles[0], QString("untouched"));
    QCOMPARE(texts[0], QString("untouched"));
    for (int i = 1; i <= kTourSlides; ++i) {
        QVERIFY2(!titles[i].isEmpty() && titles[i] != "untouched", qPrintable(QString::number(i)));
        // A description longer than its title, with no '<' left in it, shows the reader took the
        // text between the markers and not the markers themselves.
        QVERIFY2(texts[i].size() > titles[i].size(), qPrintable(QString::number(i)));
        QVERIFY(!texts[i].contains(u'<'));
    }
}

// Each row loads one tips.txt and checks the last filled slot, one slot's section and tip, and,
// unless context is -1, that context's start.
void TestTipsTour::tips_parsing_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("last");
    QTest::addColumn<int>("slot");         // a slot to look at
    QTest::addColumn<QString>("section");  // and what it holds
    QTest::addColumn<QString>("tip");
    QTest::addColumn<int>("context");      // a context whose start is checked (-1: none)
    QTest::addColumn<int>("start");

    // Only "Keep pages." is kept: the line with the web address counts as a comment, so the
    // section's one tip lands in slot 0.
    QTest::newRow("web address is a comment")
        << QByteArray("<Context>Web Page\r\nSee http://example.org for more\r\nKeep pages.\r\n") << 0 << 0 << "Web Page"
        << "Keep pages." << int(tip_web_page) << 0;
    // The marker matches in lower case, the section name is trimmed to "TRANSACTIONS", and the
    // third tip, in slot 2, becomes the other transaction start.
    QTest::newRow("transactions in any case")
        << QByteArray("<Context>Summary Screen\r\nOne\r\nTwo\r\n<context>  TRANSACTIONS  \r\nThree\r\n") << 2 << 2
        << "TRANSACTIONS" << "Three" << int(tip_other_transaction) << 2;
    // Blank and space-only lines are skipped; "First" is trimmed and, with no section yet, takes
    // slot 0 with an empty section.
    QTest::newRow("tips before any section") << QByteArray("  First  \r\n\r\n   \r\n<Context>Call Notes\r\nSecond\r\n") << 1
                                             << 0 << "" << "First" << int(tip_call_notes) << 1;
    // An unknown section still fills slots 0 and 1 but sets no context, so the summary start keeps
    // the -5 put there before loading.
    QTest::newRow("unknown section takes slots") << QByteArray("<Context>Elsewhere\r\nA\r\nB\r\n") << 1 << 1 << "Elsewhere"
                                                 << "B" << int(tip_summary) << -5;
    // "<Con" anywhere makes a section line, and the name is what follows the line's first nine
    // characters: in "x <Con marks it" that is "rks it".
    QTest::newRow("marker anywhere in the line") << QByteArray("x <Con marks it\r\nTip\r\n") << 0 << 0 << "rks it" << "Tip"
                                                 << -1 << 0;
    // "<Con" alone is shorter than nine characters, so the section is empty.
    QTest::newRow("short section line") << QByteArray("<Con\nTip\n") << 0 << 0 << "" << "Tip" << -1 << 0;
    QTest::newRow("87 tips") << numbered_tips(87) << 86 << 86 << "Summary Screen" << "Tip 87" << -1 << 0;
    // With 100 tips the table stops at slot 87: slot 86 keeps "Tip 87" and each later tip
    // overwrites slot 87, leaving "Tip 100".
    QTest::newRow("100 tips: slot 86") << numbered_tips(100) << 87 << 86 << "Summary Screen" << "Tip 87" << -1 << 0;
    QTest::newRow("100 tips: slot 87") << numbered_tips(100) << 87 << 87 << "Summary Screen" << "Tip 100" << -1 << 0;
    // A section that comes after the table is full still points its context at slot 87, which its
    // tip then takes.
    QTest::newRow("section after the table filled")
        << (numbered_tips(90) + "<Context>Tool Bar Information\r\nLate\r\n") << 87 << 87 << "Tool Bar Information"
        << "Late" << int(tip_tool_bar) << 87;
    // Bytes 0xE9 and 0x80 are read as Windows-1252, giving é and €.
    QTest::newRow("code page 1252") << QByteArray("<Context>Stock Idea\r\nCaf\xE9 \x80 prices\r\n") << 0 << 0 << "Stock Idea"
                                    << QString::fromUtf8("Café € prices") << int(tip_stock_of_month) << 0;
    // Only spaces are trimmed, so tabs stay and "\tChecklists" matches no context, leaving its
    // start at -5.
    QTest::newRow("only blanks are trimmed") << QByteArray("<Context>\tChecklists \r\n  \tIndented\t  \r\n") << 0 << 0
                                             << "\tChecklists" << "\tIndented\t" << int(tip_checklists) << -5;
    // A lone CR ends a line just as CRLF and LF do.
    QTest::newRow("lone CR line ends") << QByteArray("<Context>Checklists\rOne\rTwo\r") << 1 << 1 << "Checklists"
                                       << "Two" << int(tip_checklists) << 0;
    QTest::newRow("mixed line ends") << QByteArray("<Context>File Reference\r\nA\rB\nC\r\n") << 2 << 2
                                     << "File Reference" << "C" << int(tip_file_reference) << 0;
}

void TestTipsTour::tips_parsing() {
    QFETCH(QByteArray, content);
    QFETCH(int, last);
    QFETCH(int, slot);
    QFETCH(QString, section);
    QFETCH(QString, tip);
    QFETCH(int, context);
    QFETCH(int, start);
    CoreFixture fx;
    Core& c = *fx.core;
    c.tip_context_start.fill(-5);  // entries no section sets keep what they held
    write_file(fx.path("tips.txt"), content);
    c.load_tips();
    QCOMPARE(fx.messages.boxes.size(), 0);
    QCOMPARE(int(c.last_tip_index), last);
    QCOMPARE(c.tip_table[size_t(slot)].section, section);
    QCOMPARE(c.tip_table[size_t(slot)].tip, tip);
    if (context >= 0) QCOMPARE(int(c.tip_context_start[size_t(context)]), start);
}

// Each bad file replaces a good one, and the single message shown must start with the row's text.
void TestTipsTour::tips_bad_files_data() {
    QTest::addColumn<QByteArray>("content");  // "(none)": no file
    QTest::addColumn<QString>("message");
    const QString prefix = "Error: Unable to read Tips.txt file. Error: ";
    QTest::newRow("missing") << QByteArray("(none)") << prefix;
    QTest::newRow("empty") << QByteArray() << prefix + "the file holds no tips";
    QTest::newRow("only comments and sections") << QByteArray("// a comment\r\n<Context>Checklists\r\n\r\n")
                                                << prefix + "the file holds no tips";
    QTest::newRow("binary") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16) << prefix + "the file is not a text file";
    // 2 << 20 is 2 MiB of 'x', twice the 1 MiB cap.
    QTest::newRow("far too large") << QByteArray(2 << 20, 'x') << prefix + "the file is too large";
}

// A good two-tip file is loaded first so that a failed reload can be shown to keep the table it
// had.
void TestTipsTour::tips_bad_files() {
    QFETCH(QByteArray, content);
    QFETCH(QString, message);
    CoreFixture fx;
    Core& c = *fx.core;
    write_file(fx.path("tips.txt"), "<Context>Checklists\r\nGood one\r\nGood two\r\n");
    c.load_tips();
    QCOMPARE(c.last_tip_index, int16_t(1));

    // The old file is removed first so that the "(none)" row really has no tips.txt.
    QFile::remove(fx.path("tips.txt"));
    if (content != "(none)") write_file(fx.path("tips.txt"), content);
    c.load_tips();
    QCOMPARE(fx.messages.boxes.size(), 1);
    // Only the start is compared, since the missing-file row gives just the prefix.
    QVERIFY2(fx.messages.boxes[0].second.startsWith(message), qPrintable(fx.messages.boxes[0].second));
    // The tips loaded before stay in use.
    QCOMPARE(c.last_tip_index, int16_t(1));
    QCOMPARE(c.tip_table[1].tip, QString("Good two"));
    QCOMPARE(int(c.tip_context_start[tip_checklists]), 0);
}

// Rows give the slide count going in and coming out, the expected message, and the titles of
// slides 5 and 11.
void TestTipsTour::tour_reading_data() {
    QTest::addColumn<QByteArray>("content");  // "(none)": no file
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("count_after");
    QTest::addColumn<QString>("message");     // "" when the tour can be given
    QTest::addColumn<QString>("title5");
    QTest::addColumn<QString>("title11");

    // Slides 1 to 12, each as "<TitleN>TN<\TitleN>" and "<DesN>D<\DesN>", except slide 5, which is
    // left out so its title must come back empty.
    QByteArray slides;
    for (int i = 1; i <= 12; ++i)
        if (i != 5) slides += "<Title" + QByteArray::number(i) + ">T" + QByteArray::number(i) + "<\\Title" +
                              QByteArray::number(i) + ">\r\n<Des" + QByteArray::number(i) + ">D<\\Des" +
                              QByteArray::number(i) + ">\r\n";
    const QString prefix = "Warning: Can not access tour.txt, Tour cant be shown: ";
    QTest::newRow("no title for slide 5") << slides << 11 << 11 << "" << "" << "T11";
    // A count of 15 comes back as 11, and slide 12 in the file is still not read.
    QTest::newRow("count of 15 is cut") << slides << 15 << 11 << "" << "" << "T11";
    // A readable file without slides gives empty slides; only a file that cannot be read is refused.
    QTest::newRow("empty") << QByteArray() << 11 << 11 << "" << "" << "";
    QTest::newRow("foreign text") << QByteArray("Title1 Des1 <Other>x<\\Other>") << 11 << 11 << "" << "" << "";
    // For a missing or binary file the reader returns false, shows one warning and leaves every
    // list entry at "before".
    QTest::newRow("missing") << QByteArray("(none)") << 11 << 11 << prefix << "before" << "before";
    QTest::newRow("binary") << QByteArray("<Title1>a\0b<\\Title1>", 20) << 11 << 11 << prefix + "the file is not a text file"
                            << "before" << "before";
}

void TestTipsTour::tour_reading() {
    QFETCH(QByteArray, content);
    QFETCH(int, count);
    QFETCH(int, count_after);
    QFETCH(QString, message);
    QFETCH(QString, title5);
    QFETCH(QString, title11);
    CoreFixture fx;
    if (content != "(none)") write_file(fx.path("tour.txt"), content);
    int16_t n = int16_t(count);
    QStringList titles(12, "before"), texts(12, "before");

    // The reader's result must be true exactly when the row expects no message.
    QCOMPARE(fx.core->load_tour_text(n, titles, texts), message.isEmpty());
    QCOMPARE(int(n), count_after);
    QCOMPARE(titles[0], QString("before"));
    QCOMPARE(titles[5], title5);
    if (message.isEmpty()) {
        QCOMPARE(fx.messages.boxes.size(), 0);
        QCOMPARE(titles[11], title11);
        // Slide 4's description is "D" when the file has slides and empty when it has none.
        QCOMPARE(texts[4], title11.isEmpty() ? QString() : QString("D"));
        QCOMPARE(titles.size(), 12);  // slide 12 is never read
    } else {
        QCOMPARE(fx.messages.boxes.size(), 1);
        QVERIFY2(fx.messages.boxes[0].second.startsWith(message), qPrintable(fx.messages.boxes[0].second));
        QCOMPARE(titles, QStringList(12, "before"));
        QCOMPARE(texts, QStringList(12, "before"));
    }
}

// A file at the 1 MiB cap is read in a few times its size, whatever its lines: tips.txt of
// a million empty lines took a list of them, sixteen times the file.
void TestTipsTour::files_at_their_cap_take_little_memory_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("unit");
    QTest::newRow("tips of empty lines") << "tips.txt" << QByteArray("\n");
    QTest::newRow("tips of lone line ends") << "tips.txt" << QByteArray("\r");
    QTest::newRow("tips of one letter") << "tips.txt" << QByteArray("a\r\n");
    QTest::newRow("tips of sections") << "tips.txt" << QByteArray("<Context> summary screen\r\n");
    QTest::newRow("tour of openings") << "tour.txt" << QByteArray("<Title1>");
}

void TestTipsTour::files_at_their_cap_take_little_memory() {
    QFETCH(QString, file);
    QFETCH(QByteArray, unit);
    CoreFixture fx;
    // The unit is repeated as many whole times as fit in 1 MiB: "a\r\n" is 3 bytes, so 349525
    // copies make 1048575 bytes.
    const QByteArray bytes = unit.repeated((1 << 20) / unit.size());
    write_file(fx.path(file), bytes);
    // Measures the peak growth from here on, in KiB.
    PeakGrowth memory;
    if (file == u"tips.txt") {
        fx.core->load_tips();
    } else {
        int16_t count = kTourSlides;
        QStringList titles, texts;
        QVERIFY(fx.core->load_tour_text(count, titles, texts));
    }
    const qint64 grown = memory.kb() * 1024;
    // Checked only where kMemoryBounded is set: the load may grow memory by less than eight times
    // the file's size.
    if (kMemoryBounded) QVERIFY2(grown < 8 * bytes.size(), qPrintable(QString::number(grown)));
}

QTEST_MAIN(TestTipsTour)
#include "tst_tips_tour.moc"

// Tagged text and the preference file's rules.
#include "core/codepage.h"
#include "core/text_helpers.h"
#include "support/fakes.h"
#include "support/file_size_limit.h"
#include "support/file_stamp.h"

#include <QFile>
#include <QtTest>

using namespace qb;
using namespace qb::test;

namespace {

// Every value the program keeps from pref.dat, as "key=value".
QStringList preference_values(const Core& c) {
    // Collects every kept value as one "key=value" string so two starts can be compared in a
    // single QCOMPARE; trans_type is joined with '|' so its entries stay apart, and custom_links
    // and quotes are compared as their whole tagged text.
    return {"tiponstartup=" + c.tiponstartup,
            "nexttipindex=" + c.nexttipindex,
            "touronstartup=" + c.touronstartup,
            "textcolor=" + c.textcolor,
            "textcolor_value=" + QString::number(c.textcolor_value),
            "custom_links=" + c.custom_links,
            "trans_type=" + c.trans_type.join(u'|'),
            "quotes=" + c.quotes,
            "chartperiod=" + c.chartperiod,
            "charttrans1=" + c.charttrans1,
            "charttrans2=" + c.charttrans2,
            "charttrans3=" + c.charttrans3};
}

// A pref.dat as the program writes it, the keys in their order; `replaced` changes values.
QString pref_text(const QHash<QString, QString>& replaced = {}, const QStringList& keys_first = {}) {
    // The links mix a non-ASCII caption, markup and '&' in a description, a URL with a query
    // string and an empty description, so a round trip has to carry each of them unchanged.
    const QString links = make_tag("numlinks", "2") + make_tag("button1", QString::fromUtf8("Caf\u00e9 Site")) +
                          make_tag("link1", "cafe.example.com") + make_tag("desc1", "Coffee <b>news</b> & more") +
                          make_tag("button2", "Fund") + make_tag("link2", "http://fund.example.com/a?b=1&c=2") +
                          make_tag("desc2", "");
    // Listed in the order a save writes the keys; trans_type is held as comma-joined text, the
    // form a save writes.
    const QList<std::pair<QString, QString>> sound = {
        {"tiponstartup", "n"},
        {"nexttipindex", "12"},
        {"touronstartup", "y"},
        {"textcolor", "Red"},
        {"custom_links", links},
        {"trans_type", "Swap,Hold"},
        {"quotes", make_tag("numquotes", "2") + make_tag("quote1", "IBM") + make_tag("quote2", "MSFT")},
        {"chartperiod", "2 Years"},
        {"charttrans1", "Buy"},
        {"charttrans2", "Swap"},
        {"charttrans3", "Call Notes"}};
    QString first, rest;
    // Keys named in keys_first are written ahead of the rest, and the others keep the order above;
    // a key found in `replaced` gets that text instead of its sound value.
    for (const auto& [key, value] : sound)
        (keys_first.contains(key) ? first : rest) += make_tag(key, replaced.value(key, value));
    // The closing "\r\n" after the last tag matches the file layout that
    // save_layout_and_round_trip expects.
    return first + rest + "\r\n";
}

// 1,048,576 bytes; with the 65,536 bytes added below, kMostRead comes to 1,114,112.
constexpr int kMiB = 1 << 20;
// The most a start reads and a save writes: 1 MiB of lists and room for what a save adds.
constexpr int kMostRead = kMiB + (64 << 10);

// head, then filler cut to leave room for tail, then tail: size bytes in all.
QByteArray filled(const QByteArray& head, const QByteArray& filler, const QByteArray& tail, int size) {
    // Example: size 100, a 10-byte head and a 20-byte tail leave room 70; a 9-byte filler is
    // repeated 70 / 9 + 1 = 8 times (72 bytes) and cut to 70.
    const qsizetype room = size - head.size() - tail.size();
    return head + filler.repeated(room / filler.size() + 1).left(room) + tail;
}

// A pref.dat of exactly 1 MiB holding 144,958 transaction types and nothing else: the
// program's save adds the default links to it.
QByteArray transaction_types_of_1_mib() {
    // Byte count: 12 for the opening tag, 8 × 33,846 = 270,768, 7 × 111,111 = 777,777 and 19 for
    // the last entry with the closing tag, which makes 1,048,576. The type count is 33,846 +
    // 111,111 + 1 = 144,958.
    return "<trans_type>" + QByteArray("Hedging,").repeated(33846) + QByteArray("Income,").repeated(111111) +
           "Income<\\trans_type>";
}

// Each box for a refused save starts with this text, followed by the reason.
const QString kSaveRefused = "Error: Failure to save Preferences (Pref.dat file). Error: ";

// The boxes about pref.dat (a start in an empty folder also tells that it has no checklists).
QStringList pref_boxes(const CoreFixture& fx) { return fx.messages.box_texts().filter("(Pref.dat file)"); }

} // namespace

// QtTest runs each *_data slot to build the named rows and then runs the slot of the same name
// once for each row.
class TestPreferences : public QObject {
    Q_OBJECT

private slots:
    void tags_data();
    void tags();
    void defaults_without_file();
    void stored_values_data();
    void stored_values();
    void old_style_link_keys();
    void save_layout_and_round_trip();
    void damaged_file_saves_back_what_was_read_data();
    void damaged_file_saves_back_what_was_read();
    void failed_save_keeps_old_file();
    void written_in_windows_1252();
    void oversized_file_is_refused_data();
    void oversized_file_is_refused();
    void largest_file_read_comes_back_from_its_save_data();
    void largest_file_read_comes_back_from_its_save();
    void save_a_start_would_refuse_is_not_written_data();
    void save_a_start_would_refuse_is_not_written();
};

void TestPreferences::tags_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("value");
    // The rows pin down how get_tag matches: a key must match exactly and with the same case, and
    // a missing, empty or unclosed value reads as "".
    QTest::newRow("simple") << "textcolor" << make_tag("textcolor", "Red") << "Red";
    // "link1" is not found inside "<link10>", so a link number cannot match another that starts
    // with the same digits.
    QTest::newRow("link1 is not link10") << "link1" << make_tag("link10", "ten") << "";
    QTest::newRow("case matters") << "Name" << make_tag("name", "lower") << "";
    QTest::newRow("empty value") << "k" << make_tag("k", "") << "";
    QTest::newRow("missing key") << "k" << make_tag("other", "v") << "";
    // With a key given twice, the first value is the one read.
    QTest::newRow("first of two wins") << "k" << make_tag("k", "one") + make_tag("k", "two") << "one";
    QTest::newRow("no closing key") << "k" << "<k>dangling" << "";
    // A nested value comes back as its raw tagged text, line end included.
    QTest::newRow("nested") << "outer" << make_tag("outer", make_tag("inner", "v")) << make_tag("inner", "v");
}

void TestPreferences::tags() {
    QFETCH(QString, key);
    QFETCH(QString, text);
    QTEST(get_tag(key, text), "value");
    // Shows the tag layout: the closing tag uses a backslash, not a slash, and each tag ends in
    // "\r\n".
    QCOMPARE(make_tag("textcolor", "Red"), QString("<textcolor>Red<\\textcolor>\r\n"));
}

void TestPreferences::defaults_without_file() {
    CoreFixture fx;
    fx.start();
    Core& c = *fx.core;
    QCOMPARE(c.tiponstartup, QString("y"));
    QCOMPARE(c.nexttipindex, QString("0"));
    QCOMPARE(c.touronstartup, QString("y"));
    QCOMPARE(c.textcolor, QString("Blue"));
    QCOMPARE(c.textcolor_value, kColorBlue);
    QCOMPARE(get_tag("numlinks", c.custom_links), QString("15"));
    QCOMPARE(get_tag("button13", c.custom_links), QString("Mornignstar"));
    QVERIFY(!get_tag("link1", c.custom_links).contains("://"));
    QVERIFY(get_tag("link6", c.custom_links).startsWith("http://"));
    QCOMPARE(get_tag("desc2", c.custom_links),
             QString("Screening tools are strictly numerical based.  These tools can be used to give you some ideas, "
                     "but never buy just based on the output."));
    QCOMPARE(c.chartperiod, QString("1 Year"));
    QCOMPARE(c.charttrans1, QString("Buy"));
    QCOMPARE(c.charttrans2, QString("Sell"));
    QCOMPARE(c.charttrans3, QString("Call Notes"));
    // No transaction types are set by default, and an empty list is left out of a save (see
    // save_layout_and_round_trip).
    QVERIFY(c.trans_type.isEmpty());
}

void TestPreferences::stored_values_data() {
    QTest::addColumn<QString>("pref");
    QTest::addColumn<QString>("tip");
    QTest::addColumn<QString>("next");
    QTest::addColumn<QString>("tour");
    QTest::addColumn<QString>("color");
    QTest::addColumn<uint>("color_value");
    QTest::addColumn<QStringList>("types");
    // An upper-case "N" is kept as "n". A file that lacks nexttipindex gives "", not the "0" used
    // when there is no file at all.
    QTest::newRow("only tiponstartup N") << make_tag("tiponstartup", "N") << "n" << "" << "y" << "Blue" << uint(kColorBlue)
                                         << QStringList{};
    // 88 and -1 both fall back to "0" while 87 is kept, so the index must lie between 0 and 87;
    // "12abc" keeps its leading digits.
    QTest::newRow("tip 88 is 0") << make_tag("nexttipindex", "88") << "y" << "0" << "y" << "Blue" << uint(kColorBlue)
                                 << QStringList{};
    QTest::newRow("tip -1 is 0") << make_tag("nexttipindex", "-1") << "y" << "0" << "y" << "Blue" << uint(kColorBlue)
                                 << QStringList{};
    QTest::newRow("tip 87 stays") << make_tag("nexttipindex", "87") << "y" << "87" << "y" << "Blue" << uint(kColorBlue)
                                  << QStringList{};
    QTest::newRow("tip 12abc is 12") << make_tag("nexttipindex", "12abc") << "y" << "12" << "y" << "Blue"
                                     << uint(kColorBlue) << QStringList{};
    // A colour name written in lower case still gets that colour's value.
    QTest::newRow("purple lower case") << make_tag("textcolor", "purple") << "y" << "" << "y" << "purple" << 0xC000C0u
                                       << QStringList{};
    // A name the program does not know keeps its text but gets the blue value.
    QTest::newRow("pink stays pink in blue") << make_tag("textcolor", "Pink") << "y" << "" << "y" << "Pink"
                                             << uint(kColorBlue) << QStringList{};
    QTest::newRow("black is the button text") << make_tag("textcolor", "Black") << "y" << "" << "y" << "Black"
                                              << uint(kColorButtonText) << QStringList{};
    // Entries are trimmed and empty ones are dropped, but duplicates are kept in their order.
    QTest::newRow("tour off, types") << make_tag("touronstartup", "n") + make_tag("trans_type", " , Hold ,Swap,,Hold")
                                     << "y" << "" << "n" << "Blue" << uint(kColorBlue)
                                     << QStringList{"Hold", "Swap", "Hold"};
}

void TestPreferences::stored_values() {
    QFETCH(QString, pref);
    CoreFixture fx;
    write_file(fx.path("pref.dat"), encode_cp1252(pref));
    fx.start();
    Core& c = *fx.core;
    QTEST(c.tiponstartup, "tip");
    QTEST(c.nexttipindex, "next");
    QTEST(c.touronstartup, "tour");
    QTEST(c.textcolor, "color");
    QTEST(uint(c.textcolor_value), "color_value");
    QTEST(c.trans_type, "types");
    // Keys absent from the file still get their defaults.
    QCOMPARE(get_tag("numlinks", c.custom_links), QString("15"));
    QCOMPARE(c.chartperiod, QString("1 Year"));
}

void TestPreferences::old_style_link_keys() {
    CoreFixture fx;
    // Only the old keys websec, webfav and webfav_desc are present; they are turned into the
    // 15-link list.
    write_file(fx.path("pref.dat"), encode_cp1252(make_tag("websec", "sec.example") + make_tag("webfav", "fav.example") +
                                                  make_tag("webfav_desc", "Mine")));
    fx.start();
    const QString& links = fx.core->custom_links;
    QStringList captions;
    // Captions are collected for buttons 1 to 15, the whole default list.
    for (int i = 1; i <= 15; ++i) captions << get_tag("button" + QString::number(i), links);
    QCOMPARE(captions.mid(0, 5),
             QStringList({"Company SEC Filings", "Stock Screener", "Yahoo Research", "Quicken Research", "My Favorite"}));
    QCOMPARE(captions[14], QString("Stock Garden"));
    // websec supplies the first link, and webfav_desc supplies the description of the fifth
    // caption, "My Favorite".
    QCOMPARE(get_tag("link1", links), QString("sec.example"));
    QCOMPARE(get_tag("desc5", links), QString("Mine"));
    // The second link has no old key in this file, so it stays empty.
    QCOMPARE(get_tag("link2", links), QString());

    // A stored custom_links wins over the conversion.
    write_file(fx.path("pref.dat"), encode_cp1252(make_tag("websec", "x") + make_tag("custom_links", make_tag("numlinks", "0"))));
    // restart() reads the rewritten file, so the custom_links tag is expected to win over the old
    // websec key.
    fx.restart();
    QCOMPARE(fx.core->custom_links, make_tag("numlinks", "0"));
}

void TestPreferences::save_layout_and_round_trip() {
    CoreFixture fx;
    fx.start();
    Core& c = *fx.core;
    c.custom_links.clear();  // the research window removed every link
    // Padding is put on both values to show which of them a save trims.
    c.textcolor = " Red ";
    c.quotes = " IBM ";
    QVERIFY(c.save_preferences());
    const QString saved = decode_cp1252(read_file(fx.path("pref.dat")));
    // Expected layout: the colour is trimmed but the quotes keep their spaces, the empty link list
    // is written as an empty tag, and with no transaction types the trans_type tag is left out
    // entirely.
    QCOMPARE(saved, make_tag("tiponstartup", "y") + make_tag("nexttipindex", "0") + make_tag("touronstartup", "y") +
                        make_tag("textcolor", "Red") + make_tag("custom_links", "") + make_tag("quotes", " IBM ") +
                        make_tag("chartperiod", "1 Year") + make_tag("charttrans1", "Buy") +
                        make_tag("charttrans2", "Sell") + make_tag("charttrans3", "Call Notes") + "\r\n");
    c.trans_type = QStringList{"Swap", "Option"};
    QVERIFY(c.save_preferences());
    // The list is written comma-joined and read back as the same two entries.
    QVERIFY(decode_cp1252(read_file(fx.path("pref.dat"))).contains(make_tag("trans_type", "Swap,Option")));
    fx.restart();
    QCOMPARE(fx.core->trans_type, QStringList({"Swap", "Option"}));
    QCOMPARE(fx.core->textcolor, QString("Red"));
    // An empty saved link list brings back the 15 default links on the next start.
    QCOMPARE(get_tag("numlinks", fx.core->custom_links), QString("15"));  // empty links give the defaults back
}

// A damaged pref.dat is read as the program uses it and written back as just that: the
// next start reads every value as the first did, and a sound file comes back byte for byte.
void TestPreferences::damaged_file_saves_back_what_was_read_data() {
    QTest::addColumn<QString>("pref");
    QTest::addColumn<bool>("sound");
    QTest::addColumn<QStringList>("kept");  // values the program shows after the reload
    // The sound file is the only row checked byte for byte after its save; the other rows check
    // only that the reload matches the first start.
    QTest::newRow("sound") << pref_text() << true
                           << QStringList{"nexttipindex=12", "chartperiod=2 Years", "charttrans2=Swap", "trans_type=Swap|Hold"};
    // The tip value holds a stray opening of charttrans3, and charttrans3's own tag is moved to
    // the front of the file. Expected: the tip still reads 4 and charttrans3 reads "Call Notes".
    QTest::newRow("the tip number opens the third chart type, written last")
        << pref_text({{"nexttipindex", "4<charttrans3>Hold"}}, {"charttrans3"}) << false
        << QStringList{"nexttipindex=4", "charttrans3=Call Notes"};
    // The colour swallows an opening of chartperiod that is never closed. The colour falls back to
    // Blue, and chartperiod still reads "2 Years" from its own tag at the front.
    QTest::newRow("the colour opens the chart period and never closes it")
        << pref_text({{"textcolor", "Red<chartperiod>2 Year"}}, {"chartperiod"}) << false
        << QStringList{"textcolor=Blue", "chartperiod=2 Years", "charttrans3=Call Notes"};
    QTest::newRow("a caption opens the first chart type")
        << pref_text({{"custom_links", make_tag("numlinks", "1") + make_tag("button1", "Site<charttrans1>Hold") +
                                           make_tag("link1", "a.example.com") + make_tag("desc1", "About")}},
                     {"charttrans1"})
        << false << QStringList{"charttrans1=Buy"};
    QTest::newRow("a transaction type opens the second chart type")
        << pref_text({{"trans_type", "Swap,Hold<charttrans2>"}}, {"charttrans2"}) << false
        << QStringList{"trans_type=Swap", "charttrans2=Swap"};
    QTest::newRow("a quote opens the chart period")
        << pref_text({{"quotes", make_tag("numquotes", "1") + "<quote1>IBM<chartperiod>1 Day<\\quote1>"}}, {"chartperiod"})
        << false << QStringList{"chartperiod=2 Years"};
    QTest::newRow("a caption never closed, another closed twice")
        << pref_text({{"custom_links", make_tag("numlinks", "2") + "<button1>Broken<link1>a.example.com<\\link1>" +
                                           make_tag("button2", "Fine<\\link1>") + make_tag("link2", "b.example.com")}})
        << false << QStringList{"chartperiod=2 Years"};
    // The whole file is one colour tag holding only "<quotes>". The colour becomes Blue and the
    // quotes read empty.
    QTest::newRow("the colour holds the quote list's opening alone")
        << "<textcolor><quotes><\\textcolor>" << false << QStringList{"textcolor=Blue", "quotes="};
    // The text is cut 6 characters into "<button2>", inside the links; values written before the
    // cut, such as the tip index, are still read.
    QTest::newRow("cut short in the links")
        << pref_text().left(pref_text().indexOf("<button2>") + 6) << false << QStringList{"nexttipindex=12"};
}

void TestPreferences::damaged_file_saves_back_what_was_read() {
    QFETCH(QString, pref);
    QFETCH(bool, sound);
    QFETCH(QStringList, kept);
    CoreFixture fx;
    write_file(fx.path("pref.dat"), encode_cp1252(pref));
    fx.start();
    // Taken before any save, this is what the program used on its first start.
    const QStringList used = preference_values(*fx.core);
    QVERIFY(fx.core->save_preferences());
    // A damaged file need not come back byte for byte, only with the same values.
    if (sound) QCOMPARE(read_file(fx.path("pref.dat")), encode_cp1252(pref));
    fx.restart();
    QCOMPARE(preference_values(*fx.core), used);
    for (const QString& value : kept) QVERIFY2(used.contains(value), qPrintable(value));
    // Saved again, nothing changes.
    const QByteArray saved = read_file(fx.path("pref.dat"));
    // A second save of the reloaded values must write the same bytes as the first.
    QVERIFY(fx.core->save_preferences());
    QCOMPARE(read_file(fx.path("pref.dat")), saved);
}

void TestPreferences::failed_save_keeps_old_file() {
    CoreFixture fx;
    fx.start();
    // This first save creates pref.dat, so there is an old file for the failing save to leave
    // alone.
    QVERIFY(fx.core->save_preferences());
    const QByteArray before = read_file(fx.path("pref.dat"));
    fx.core->textcolor = "Green";
    bool saved = true;
    {
        // The write fails part way, even for root.
        const FileSizeLimit limit(200);
        // The limit is scoped to this block so that it covers only the one save, not the reads
        // that follow.
        QVERIFY(limit.in_force());
        saved = fx.core->save_preferences();
    }
    QVERIFY(!saved);
    // The failed write must leave the earlier file exactly as it was, not half written.
    QCOMPARE(read_file(fx.path("pref.dat")), before);
    QVERIFY(!fx.messages.box_texts().filter("Error: Failure to save Preferences (Pref.dat file). Error: ").isEmpty());
}

void TestPreferences::written_in_windows_1252() {
    CoreFixture fx;
    fx.start();
    // The euro sign, the right single quote and ÿ are all in Windows-1252, as bytes 0x80, 0x92 and
    // 0xFF.
    fx.core->quotes = QString::fromUtf8("\u20AC\u2019\u00FF");
    QVERIFY(fx.core->save_preferences());
    // The check is done on the raw bytes, so it shows the file holds those single bytes and not
    // UTF-8 sequences.
    QVERIFY(read_file(fx.path("pref.dat")).contains("<quotes>\x80\x92\xFF<\\quotes>"));
    fx.restart();
    QCOMPARE(fx.core->quotes, QString::fromUtf8("\u20AC\u2019\u00FF"));
}

void TestPreferences::oversized_file_is_refused_data() {
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("read");
    QTest::newRow("1 MiB is read") << kMiB << true;
    // Exactly kMostRead bytes are still read, and one byte more is refused.
    QTest::newRow("1 MiB and 64 KiB is read") << kMostRead << true;
    QTest::newRow("one byte more is refused") << kMostRead + 1 << false;
}

// An oversized pref.dat is refused with a message and the defaults are used. No save
// writes them over it: the one the program makes by itself says nothing, the user's says
// why, and the next start meets the same file.
void TestPreferences::oversized_file_is_refused() {
    QFETCH(int, size);
    QFETCH(bool, read);
    CoreFixture fx;
    QByteArray bytes = "<textcolor>Red<\\textcolor>";
    // The rest of the file is spaces, so its size is exactly `size` while the colour tag stays
    // readable.
    bytes += QByteArray(size - bytes.size(), ' ');
    write_file(fx.path("pref.dat"), bytes);
    fx.start();
    Core& c = *fx.core;
    QCOMPARE(c.textcolor, read ? QString("Red") : QString("Blue"));
    const QString refusal = QString("Error: Failure to read Preferences (Pref.dat file). Error: the file is too large "
                                    "(%1 bytes, at most %2). The default preferences are used. The file is left as it "
                                    "is, and preferences cannot be saved until it is moved away or restored from a "
                                    "backup.")
                                .arg(size)
                                .arg(kMostRead);
    QCOMPARE(pref_boxes(fx), read ? QStringList() : QStringList{refusal});
    if (read) return;
    const FileStamp before = stamp_of(fx.path("pref.dat"));
    c.nexttipindex = "5";
    // A save called with false, the one the tips window makes, reports success but adds no box and
    // writes nothing.
    QVERIFY(c.save_preferences(false));  // the tips window closing
    QCOMPARE(pref_boxes(fx).size(), 1);
    // A save the user asks for fails and adds a box giving the reason.
    QVERIFY(!c.save_preferences());  // the chart window closing on a new period
    QCOMPARE(pref_boxes(fx).last(),
             kSaveRefused + "the file was refused when it was read and is left as it is.");
    QCOMPARE(stamp_of(fx.path("pref.dat")), before);
    QCOMPARE(read_file(fx.path("pref.dat")), bytes);
    // The boxes are cleared so that only the ones from the next start are counted.
    fx.messages.boxes.clear();
    fx.restart();
    // The file was never overwritten, so the next start refuses it again with the same message.
    QCOMPARE(pref_boxes(fx), QStringList{refusal});
}

void TestPreferences::largest_file_read_comes_back_from_its_save_data() {
    QTest::addColumn<QByteArray>("pref");
    QTest::newRow("144,958 transaction types") << transaction_types_of_1_mib();
    // Each row is built to exactly 1 MiB, and the test checks this first.
    QTest::newRow("a link's description") << filled(
        "<custom_links><numlinks>1<\\numlinks><button1>Site<\\button1><link1>www.example.com<\\link1><desc1>",
        "Long notes. ", "<\\desc1><\\custom_links>", kMiB);
    QTest::newRow("the old link keys")
        << filled("<websec>www.example.com<\\websec><websec_desc>", "Long notes. ", "<\\websec_desc>", kMiB);
    QTest::newRow("a quote list")
        << filled("<quotes><numquotes>1<\\numquotes><quote1>", "IBM,MSFT,", "<\\quote1><\\quotes>", kMiB);
}

// A pref.dat of 1 MiB is read whole, saved back with what a save adds (the keys' tags, line
// ends, the default links, the old keys' links) and read again as the first start read it.
void TestPreferences::largest_file_read_comes_back_from_its_save() {
    QFETCH(QByteArray, pref);
    QCOMPARE(pref.size(), kMiB);
    CoreFixture fx;
    write_file(fx.path("pref.dat"), pref);
    fx.start();
    const QStringList used = preference_values(*fx.core);
    const FileStamp read = stamp_of(fx.path("pref.dat"));
    // The save must really write: the file's stamp has to change.
    QVERIFY(fx.core->save_preferences());
    QVERIFY(stamp_of(fx.path("pref.dat")) != read);
    // What the save adds fits in the room a start reads beyond 1 MiB.
    const qint64 saved = QFileInfo(fx.path("pref.dat")).size();
    // The save adds bytes (tags, line ends, default or converted links), yet the result must still
    // be no more than kMostRead, so the next start reads it.
    QCOMPARE_GT(saved, pref.size());
    QCOMPARE_LE(saved, kMostRead);
    fx.restart();
    // No box about pref.dat is expected on the restart, so the saved file was not refused.
    QCOMPARE(pref_boxes(fx), QStringList());
    QCOMPARE(preference_values(*fx.core), used);
}

void TestPreferences::save_a_start_would_refuse_is_not_written_data() {
    QTest::addColumn<QString>("grown");
    QTest::addColumn<int>("size");  // of the file the save writes, or would have written
    // A save of exactly kMostRead bytes is written, and one byte more is refused.
    QTest::newRow("transaction types typed in the window, up to the limit") << "trans_type" << kMostRead;
    QTest::newRow("transaction types typed in the window") << "trans_type" << kMostRead + 1;
    QTest::newRow("a description typed in the research window") << "custom_links" << kMostRead + 1;
    QTest::newRow("symbols typed in the quotes window") << "quotes" << kMostRead + 1;
    // The expected size comes from the file this row builds, which is saved with every link
    // closed.
    QTest::newRow("links of a damaged file, each opened and never closed") << "unclosed links" << 2386255;
}

// A save that the next start would refuse writes nothing and says why: pref.dat stays as
// it was, and the next start reads what it held. One the start reads is written.
void TestPreferences::save_a_start_would_refuse_is_not_written() {
    QFETCH(QString, grown);
    QFETCH(int, size);
    CoreFixture fx;
    // The "unclosed links" row skips any growing step; the size of the saved file comes from the
    // closing tags alone.
    if (grown == "unclosed links") {
        // Read as links, each written back closed: more than twice the bytes.
        QByteArray links;
        // Links are added until the text reaches kMiB - 100 bytes, so the file stays under 1 MiB
        // and the start reads it.
        for (int i = 1; links.size() < kMiB - 100; ++i) links += "<link" + QByteArray::number(i) + '>';
        write_file(fx.path("pref.dat"), "<custom_links>" + links + "<\\custom_links>");
    } else {
        // The sound text saves back byte for byte, so the file on disk is the base size that
        // `added` is measured from.
        write_file(fx.path("pref.dat"), encode_cp1252(pref_text()));  // saved back byte for byte
    }
    fx.start();
    QCOMPARE(pref_boxes(fx), QStringList());
    Core& c = *fx.core;
    const QStringList stored = preference_values(c);
    // The bytes the grown value must add so that the saved file is exactly `size` bytes.
    const int added = size - int(read_file(fx.path("pref.dat")).size());
    if (grown == "trans_type") {
        // Each added entry puts ",T", two bytes, on the joined text. For an odd count the last
        // entry becomes "TT", adding one more: 5 bytes gives ",T,T" and then ",T,TT".
        c.trans_type += QStringList(added / 2, "T");  // ",T" each
        if (added % 2) c.trans_type.last() = "TT";
    }
    // A tag of `added` bytes in all: its text is what the tag's key and line end leave.
    auto tag_adding = [added](const QString& key, QChar fill) {
        // The empty tag's size is the overhead of the key and the line end. For "desc3" that is 7
        // + 8 + 2 = 17 bytes, so 100 added bytes hold 83 fill characters.
        return make_tag(key, QString(added - make_tag(key, {}).size(), fill));
    };
    if (grown == "custom_links") c.custom_links += tag_adding("desc3", u'd');
    if (grown == "quotes") c.quotes += tag_adding("quote3", u'Q');
    const QStringList grown_values = preference_values(c);
    const FileStamp before = stamp_of(fx.path("pref.dat"));
    // The save must succeed exactly when the resulting file is no larger than what a start reads.
    const bool written = size <= kMostRead;
    QCOMPARE(c.save_preferences(), written);
    if (written) {
        QCOMPARE(pref_boxes(fx), QStringList());
        QCOMPARE(int(QFileInfo(fx.path("pref.dat")).size()), size);
    } else {
        const QString why = QString("the file would be too large (%1 bytes, at most %2)").arg(size).arg(kMostRead);
        QCOMPARE(pref_boxes(fx), QStringList{kSaveRefused + why});
        // On refusal, the file's stamp must be unchanged, so nothing was written.
        QCOMPARE(stamp_of(fx.path("pref.dat")), before);
    }
    fx.messages.boxes.clear();
    fx.restart();
    QCOMPARE(pref_boxes(fx), QStringList());
    // After a written save the grown values come back; after a refused one, the values read from
    // the untouched file come back.
    QCOMPARE(preference_values(*fx.core), written ? grown_values : stored);
}

// QTEST_GUILESS_MAIN provides main() with no GUI application, and the .moc include is needed
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestPreferences)
#include "tst_preferences.moc"

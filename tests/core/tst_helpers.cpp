// Text helpers and the shell-facing helpers of the core.
#include "core/date_text.h"
#include "core/text_helpers.h"
#include "support/fakes.h"
#include "support/growth.h"

#include <QLocale>
#include <QRandomGenerator>
#include <QtTest>

using namespace qb;
using namespace qb::test;

// Qt Test runs each private slot below in the order declared, and a slot with a matching _data
// slot runs once for each row that slot adds, fetching the row's columns by name.
class TestHelpers : public QObject {
    Q_OBJECT

private slots:
    void price_text_data();
    void price_text();
    void currency_text_data();
    void currency_text();
    void numeric_value_data();
    void numeric_value();
    void file_names_data();
    void file_names();
    void text_lines_data();
    void text_lines();
    void collection();
    void tag_reader_reads_as_get_tag_data();
    void tag_reader_reads_as_get_tag();
    void tag_reader_on_random_texts();
    void launch_data();
    void launch();
    void open_url_data();
    void open_url();
    void refused_address_reads_as_written_data();
    void refused_address_reads_as_written();
    void quoted_in_message_data();
    void quoted_in_message();
    void text_file();
    void date_texts_data();
    void date_texts();
    void time_texts_data();
    void time_texts();
    void long_time_text_is_refused_unparsed();
    void date_reader_reads_as_qlocale_data();
    void date_reader_reads_as_qlocale();
};

// Prices are whole numbers of ten-thousandths. 121250 reads as 12.125, so the text keeps at least
// two decimals and drops trailing zeros beyond them, and 1 gives 0.0001.
void TestHelpers::price_text_data() {
    QTest::addColumn<qint64>("price");
    QTest::addColumn<QString>("text");
    QTest::newRow("12") << qint64(120000) << "12.00";
    QTest::newRow("12.5") << qint64(125000) << "12.50";
    QTest::newRow("12.25") << qint64(122500) << "12.25";
    QTest::newRow("12.125") << qint64(121250) << "12.125";
    QTest::newRow("0.0001") << qint64(1) << "0.0001";
    QTest::newRow("0") << qint64(0) << "0.00";
}

void TestHelpers::price_text() {
    QFETCH(qint64, price);
    QTEST(format_price_text(price), "text");
}

void TestHelpers::currency_text_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<qint64>("value");
    QTest::newRow("plain") << "1234.50" << true << qint64(12345000);
    QTest::newRow("no whole part") << ".5" << true << qint64(5000);
    // A fifth decimal of 5 rounds the fourth up, so 0.00005 gives 1, not 0.
    QTest::newRow("fifth decimal rounds") << "0.00005" << true << qint64(1);
    // The largest text is the qint64 maximum, 9223372036854775807, with its last four digits read
    // as decimals. One more in the last place overflows and is refused rather than wrapped.
    QTest::newRow("largest") << "922337203685477.5807" << true << qint64(std::numeric_limits<qint64>::max());
    QTest::newRow("too large") << "922337203685477.5808" << false << qint64(0);
    QTest::newRow("far too large") << "99999999999999999999999" << false << qint64(0);
    QTest::newRow("letters") << "12a" << false << qint64(0);
    QTest::newRow("empty") << "" << false << qint64(0);
    QTest::newRow("lone point") << "." << false << qint64(0);
}

void TestHelpers::currency_text() {
    QFETCH(QString, text);
    QFETCH(bool, valid);
    const auto v = currency_from_text(text);
    QCOMPARE(v.has_value(), valid);
    if (valid) {
        QTEST(qint64(*v), "value");
        // A value read must come back unchanged through its own text, so writing and reading agree
        // on every valid row.
        QCOMPARE(currency_from_text(currency_to_text(*v)), v);
    }
}

void TestHelpers::numeric_value_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value");
    QTest::newRow("number") << "87" << 87.0;
    // The number at the start is read after leading blanks, and whatever follows it is ignored. A
    // text with no number at its start gives 0.
    QTest::newRow("leading blanks, trailing letters") << "  12abc" << 12.0;
    QTest::newRow("negative") << "-1" << -1.0;
    QTest::newRow("decimal") << "3.25x" << 3.25;
    QTest::newRow("none") << "abc" << 0.0;
    QTest::newRow("empty") << "" << 0.0;
}

void TestHelpers::numeric_value() {
    QFETCH(QString, text);
    QTEST(qb::numeric_value(text), "value");
}

void TestHelpers::file_names_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("name");
    // The name is what follows the last slash or backslash. A path ending in a separator gives an
    // empty name, and one with neither is kept whole.
    QTest::newRow("backslashes") << "C:\\data\\report.txt" << "report.txt";
    QTest::newRow("slashes") << "/home/me/notes.pdf" << "notes.pdf";
    QTest::newRow("ends in separator") << "C:\\data\\" << "";
    QTest::newRow("bare name") << "file.doc" << "file.doc";
    QTest::newRow("digits and point") << "$1,234.50" << "$1,234.50";
}

void TestHelpers::file_names() {
    QFETCH(QString, path);
    QTEST(file_name_from_path(path), "name");
    // This check does not use the row, so it runs once for each row. Only digits and the point
    // stay; the dollar sign and comma go.
    QCOMPARE(keep_digits_and_point("$1,234.50"), QString("1234.50"));
}

void TestHelpers::text_lines_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("lines");
    // Every character is 10 twips wide; the box is 100 twips.
    QTest::newRow("empty") << "" << 1;
    QTest::newRow("short") << "abc" << 1;
    QTest::newRow("ends in a line break") << "abc\r\n" << 2;
    // Ten characters fill the 100-twip box exactly and still make one line.
    QTest::newRow("exactly the width") << "abcdefghij" << 1;
    // The row is 120 twips wide. The second word does not fit after the first, so it moves whole
    // to a second line rather than being split.
    QTest::newRow("word moves whole") << "aaaa bbbbbbb" << 2;
    QTest::newRow("two breaks") << "a\r\nb\r\nc" << 3;
}

void TestHelpers::text_lines() {
    QFETCH(QString, text);
    // The width function gives every character 10 twips, as the row comment says.
    QTEST(count_text_lines(text, 100, [](QChar) { return 10; }), "lines");
}

namespace {

// Every name that stands between a '<' and the next '>' in text, with and without a
// leading backslash, and a few that stand nowhere.
QStringList names_in(const QString& text) {
    // Besides the names found, the keys hold the empty name, names of 64 and 65 characters and a
    // name that begins with a backslash. So the readers are also compared where nothing in the
    // text matches.
    QStringList keys = {"", "a", "b", "numlinks", "button1", "button10", "\\a", QString(64, u'x'), QString(65, u'x')};
    // Each '<' starts a candidate, even one inside another's brackets, since the search resumes
    // one past it and not past its '>'.
    for (qsizetype p = text.indexOf(u'<'); p >= 0; p = text.indexOf(u'<', p + 1)) {
        const qsizetype q = text.indexOf(u'>', p);
        if (q < 0) break;
        const QString name = text.mid(p + 1, q - p - 1);
        // Each name is tried as found and with its leading backslash toggled, so a closing tag's
        // name is also tried as an opening one, and the other way round.
        keys << name << (name.startsWith(u'\\') ? name.mid(1) : u'\\' + name);
    }
    return keys;
}

} // namespace

// Each row is an awkward text. The test compares both readers on every key that names_in draws
// from it.
void TestHelpers::tag_reader_reads_as_get_tag_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("plain items") << make_tag("numlinks", "2") + make_tag("button1", "One") + make_tag("button10", "Ten");
    QTest::newRow("a value holding a later key's tags") << "<a><b>inner<\\b><\\a><b>outer<\\b>";
    QTest::newRow("closing tag first") << "<\\a>x<a>y<\\a>z<\\a>";
    QTest::newRow("no closing tag") << "<a>x<b>y";
    QTest::newRow("empty value") << "<a><\\a><b> <\\b>";
    QTest::newRow("two openings") << "<a>1<a>2<\\a>3<\\a>";
    // Brackets inside and around names, an empty pair and a doubled backslash, so any difference
    // in where a name starts or ends shows up.
    QTest::newRow("stray brackets") << "<<a>>v<\\a>> <> <\\> <\\\\a> <a<b>c<\\a<b> <<\\b>";
    QTest::newRow("names of 64 and 65 characters")
        << "<" + QString(64, u'x') + ">six-four<\\" + QString(64, u'x') + "><" + QString(65, u'x') + ">six-five<\\" +
               QString(65, u'x') + ">";
    QTest::newRow("a name without its end") << "<button1 and so on <\\button1>";
}

void TestHelpers::tag_reader_reads_as_get_tag() {
    QFETCH(QString, text);
    // The reader is built once from the whole text. Every lookup on it must give what get_tag
    // gives when it searches the text afresh for that key.
    const TagReader reader(text);
    for (const QString& key : names_in(text)) QCOMPARE(reader.get(key), get_tag(key, text));
}

void TestHelpers::tag_reader_on_random_texts() {
    const QStringList pieces = {"<a>", "<\\a>", "<b>", "<\\b>", "<ab>", "<\\ab>", "<", "\\", ">", "x", "a", "\r\n"};
    // A fixed seed makes every run build the same 3000 texts, so a failure can be repeated. The
    // failure message shows the key and the text joined by '|'.
    QRandomGenerator random(19);
    for (int round = 0; round < 3000; ++round) {
        QString text;
        // bounded(30) gives 0 to 29 pieces, so the empty text is among the cases.
        const int length = int(random.bounded(30));
        for (int i = 0; i < length; ++i) text += pieces[int(random.bounded(int(pieces.size())))];
        const TagReader reader(text);
        for (const QString& key : names_in(text))
            QVERIFY2(reader.get(key) == get_tag(key, text), qPrintable(key + u'|' + text));
    }
}

void TestHelpers::collection() {
    CoreFixture fx;
    QStringList list{"Keep"};
    // The text is split at commas, each piece is trimmed and blank pieces are dropped. What is
    // left is added after what the list already holds, so "Keep" stays first.
    QVERIFY(fx.core->string_to_collection(" , Hold , ", list));
    QCOMPARE(list, QStringList({"Keep", "Hold"}));
    // An empty text still succeeds and adds nothing.
    QVERIFY(fx.core->string_to_collection("", list));
    QCOMPARE(list.size(), 2);
}

void TestHelpers::launch_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("message");
    // Paths of fewer than two characters never reach the shell, so the result of 2 set for them is
    // never read and no message shows.
    QTest::newRow("empty does nothing") << "" << 2 << "";
    QTest::newRow("one character does nothing") << "x" << 2 << "";
    // The fake shell's result picks the message. 2 gives a missing file, 31 no association and 17
    // an unknown error, while 42 is taken as opened and shows no message.
    QTest::newRow("missing file") << "/no/such/file.txt" << 2 << "Error: Unable to Launch Application: File not found";
    QTest::newRow("no association") << "/tmp/a.xyz" << 31 << "Error: Unable to Launch Application: No association for file extension";
    QTest::newRow("odd code") << "/tmp/a.xyz" << 17 << "Error: Unable to Launch Application: Unknown error";
    QTest::newRow("opened") << "/tmp/a.txt" << 42 << "";
}

void TestHelpers::launch() {
    QFETCH(QString, path);
    QFETCH(int, result);
    QFETCH(QString, message);
    CoreFixture fx;
    // The fake shell returns this result for the document it is handed, and launch_application
    // turns that result into a message box or none.
    fx.shell.document_result = result;
    fx.core->launch_application(path);
    // Every path of two or more characters is handed on as it is, whatever the result.
    QCOMPARE(fx.shell.documents, path.size() > 1 ? QStringList{path} : QStringList{});
    QCOMPARE(fx.messages.box_texts(), message.isEmpty() ? QStringList{} : QStringList{message});
}

void TestHelpers::open_url_data() {
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("opened");  // "" when refused
    QTest::newRow("no scheme gets http") << "www.sec.gov/edgar" << "http://www.sec.gov/edgar";
    QTest::newRow("host with port") << "localhost:8080/x" << "http://localhost:8080/x";
    QTest::newRow("https") << "https://example.com/?q=a" << "https://example.com/?q=a";
    // Only addresses that end up as http or https are opened. Every refused row shows one warning
    // naming the address.
    QTest::newRow("local file refused") << "file:///etc/passwd" << "";
    QTest::newRow("drive path refused") << "C:\\Windows\\calc.exe" << "";
    QTest::newRow("script refused") << "javascript:alert(1)" << "";
    QTest::newRow("empty refused") << "" << "";
    QTest::newRow("absolute path refused") << "/usr/bin/xterm" << "";
    // Addresses with a host, of schemes the desktop would hand to another program.
    QTest::newRow("ftp with a host refused") << "ftp://host/x" << "";
    QTest::newRow("share with a host refused") << "smb://fileserver/share" << "";
    QTest::newRow("ssh with a user and a host refused") << "ssh://user@example.com" << "";
    QTest::newRow("sftp with a host and a port refused") << "sftp://example.com:22/home" << "";
    QTest::newRow("made-up scheme with a host refused") << "qbxcustom://example.com/run" << "";
}

void TestHelpers::open_url() {
    QFETCH(QString, address);
    QFETCH(QString, opened);
    CoreFixture fx;
    fx.core->shell_open_url(address);
    if (opened.isEmpty()) {
        QVERIFY(fx.shell.urls.isEmpty());
        // A refused address opens nothing. The box text ends with the address as given, since
        // these rows hold nothing that gets escaped.
        QCOMPARE(fx.messages.box_texts(), QStringList{"Warning: Not a web address. Not opened: " + address});
    } else {
        QCOMPARE(fx.shell.urls, QList<QUrl>{QUrl(opened)});
        QVERIFY(fx.messages.boxes.isEmpty());
    }
}

void TestHelpers::refused_address_reads_as_written_data() {
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("from_a_page");  // read already, as a pane hands it on; else text as typed or stored
    QTest::addColumn<QString>("shown");     // after "Not opened: "
    QTest::newRow("right-to-left override in a page's link") << "smb://127.0.0.1/%E2%80%AEtxt.exe" << true
                                                             << "smb://127.0.0.1/%E2%80%AEtxt.exe";
    QTest::newRow("right-to-left override in a text") << QStringLiteral("smb://127.0.0.1/\u202Etxt.exe") << false
                                                      << "smb://127.0.0.1/%E2%80%AEtxt.exe";
    QTest::newRow("isolates, marks and embeddings")
        << QStringLiteral("ssh://h/\u2067a\u2069\u2066b\u2068c\u200F\u200E\u061C\u202Ad\u202B\u202C\u202D") << false
        << "ssh://h/%E2%81%A7a%E2%81%A9%E2%81%A6b%E2%81%A8c%E2%80%8F%E2%80%8E%D8%9C%E2%80%AAd%E2%80%AB%E2%80%AC%E2%80%AD";
    QTest::newRow("controls and line breaks") << QStringLiteral("mailto:a\r\nb\tc\u0085d\u2028e\u2029") << false
                                              << "mailto:a%0D%0Ab%09c%C2%85d%E2%80%A8e%E2%80%A9";
    QTest::newRow("format characters beyond the first plane") << QStringLiteral("qbxcustom:\U000E0041\U000E007F") << false
                                                              << "qbxcustom:%F3%A0%81%81%F3%A0%81%BF";
    // Letters of other scripts, and a character beyond the first plane, are shown as themselves,
    // even from a page. Only characters that turn, break or hide text are escaped.
    QTest::newRow("letters of any script stay") << QStringLiteral("smb://host/\u0444\u0430\u0439\u043b/\u05e9/\U0001F600") << true
                                               << QStringLiteral("smb://host/\u0444\u0430\u0439\u043b/\u05e9/\U0001F600");
    // An escape already in the text is left as written, not decoded, so %41 stays %41 in the box.
    QTest::newRow("escapes of letters stay as written") << "C:\\%41%E2%80%AE" << false << "C:\\%41%E2%80%AE";
}

// A refused address names what it leads to in the box: no character in it turns the text
// around it, breaks its line or hides between its letters.
void TestHelpers::refused_address_reads_as_written() {
    QFETCH(QString, address);
    QFETCH(bool, from_a_page);
    QFETCH(QString, shown);
    CoreFixture fx;
    // A page's link arrives as a QUrl with its characters already percent-escaped. Typed or stored
    // text arrives as a QString with the characters themselves. Both must show the same escaped
    // form.
    if (from_a_page)
        fx.core->shell_open_url(QUrl(address));
    else
        fx.core->shell_open_url(address);
    QVERIFY(fx.shell.urls.isEmpty());
    // Only the part after "Not opened: " differs between rows.
    QCOMPARE(fx.messages.box_texts(), QStringList{"Warning: Not a web address. Not opened: " + shown});
}

void TestHelpers::quoted_in_message_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("quoted");
    // The ellipsis that marks a cut is one character long.
    const QString e = QString::fromUtf8("\u2026");
    const QString pair = QString::fromUtf8("\xF0\x9F\x93\x88");  // one character, two halves
    QTest::newRow("value of 200 stays") << "value" << QString(200, u'a') << QString(200, u'a');
    // A value keeps at most 200 characters. At 201 it keeps the first 200 and adds the ellipsis.
    QTest::newRow("value of 201") << "value" << QString(201, u'a') << QString(200, u'a') + e;
    // 199 letters and a two-half character make 201, so the cut would fall between the halves. The
    // whole character goes instead, leaving 199 letters and the ellipsis.
    QTest::newRow("a character is not split") << "value" << QString(199, u'a') + pair + "b" << QString(199, u'a') + e;
    QTest::newRow("three lines stay") << "value" << "a\r\nb\r\nc" << "a\r\nb\r\nc";
    // A value keeps at most three lines. What follows the third line's end goes, break included,
    // and the ellipsis marks the cut.
    QTest::newRow("the fourth line goes") << "value" << "99\r\n9\r\n9\r\n9" << "99\r\n9\r\n9" + e;
    // CR, LF and CRLF each end a line, so "1\r2\n3\r4" holds four lines and loses the fourth.
    QTest::newRow("a lone CR is a line break") << "value" << "1\r2\n3\r4" << "1\r2\n3" + e;
    QTest::newRow("value turned by a direction override") << "value" << QStringLiteral("\u202EResearch")
                                                          << "%E2%80%AEResearch";
    QTest::newRow("controls, separators and isolates in a value")
        << "value" << QStringLiteral("a\tb") + QChar(0) + QStringLiteral("c\u0085d\u2028e\u2029f\u2067g\u200Fh")
        << "a%09b%00c%C2%85d%E2%80%A8e%E2%80%A9f%E2%81%A7g%E2%80%8Fh";
    // Length is counted as shown. Each repeat of x and a line separator shows as ten characters,
    // so twenty whole repeats fill 200 and the rest goes.
    QTest::newRow("escapes count as they are shown") << "value" << (QStringLiteral("x") + QChar(0x2028)).repeated(150)
                                                     << QStringLiteral("x%E2%80%A8").repeated(20) + e;
    QTest::newRow("address of 2 MB") << "address" << "smb://h/" + QString(2'000'000, u'a') << "smb://h/" + QString(192, u'a') + e;
    // The override shows as nine characters. After 199 letters it would pass 200, so it is dropped
    // whole rather than cut inside.
    QTest::newRow("an escape stands whole or not at all") << "address" << QString(199, u'a') + QChar(0x202E) + "b\n"
                                                          << QString(199, u'a') + e;
    // 190 letters, nine characters for the escape and the final letter make exactly 200, so
    // nothing is cut.
    QTest::newRow("address of 200 as shown stays") << "address" << QString(190, u'a') + QChar(0x202E) + "b"
                                                   << QString(190, u'a') + "%E2%80%AEb";
    // Line breaks in an address are escaped and do not count as lines, so only its length can cut
    // it.
    QTest::newRow("address of lines is cut by its length only") << "address" << "smb://h/\n\n\n\n" << "smb://h/%0A%0A%0A%0A";
    // Each folder name is "dir" with a seven-digit, zero-padded index. With its separator every
    // one is 11 characters, which keeps the cut points countable.
    auto folders = [](const QString& sep, int from, int to) {
        QString s;
        for (int i = from; i <= to; ++i) s += QStringLiteral("dir%1").arg(i, 7, 10, QChar(u'0')) + sep;
        return s;
    };
    // A path of exactly 200 characters stays whole.
    QTest::newRow("path of 200 stays") << "path" << "/" + QString(199, u'p') << "/" + QString(199, u'p');
    // Its first folders and its last, whole, with the file's own name.
    QTest::newRow("deep path") << "path" << "/home/user/" + folders("/", 0, 49) + "entries.dat"
                               << "/home/user/" + folders("/", 0, 4) + e + folders("/", 39, 49) + "entries.dat";
    QTest::newRow("path written on Windows") << "path" << "C:\\Data\\" + folders("\\", 0, 29) + "page.htm"
                                             << "C:\\Data\\" + folders("\\", 0, 4) + e + folders("\\", 19, 29) + "page.htm";
    // A file name too long to keep is cut at its start: the folders before it give way to the
    // ellipsis, and the end of the name with its extension stays.
    QTest::newRow("long file name") << "path" << "/tmp/" + QString(300, u'n') + ".dat" << "/tmp/" + e + QString(129, u'n') + ".dat";
    // A path's line breaks are escaped, and lines are not counted in a path.
    QTest::newRow("path of lines") << "path" << "/a/b\nc\r\nd\re/f.txt" << "/a/b%0Ac%0D%0Ad%0De/f.txt";
    QTest::newRow("path turned by a direction override") << "path" << QStringLiteral("/home/u/\u202Eexe.txt")
                                                         << "/home/u/%E2%80%AEexe.txt";
    const QString turned = QStringLiteral("\u202Ed/");
    const QString turned_shown = QStringLiteral("%E2%80%AEd/");
    // Escaped folders count as shown, 11 characters each like the plain folders above, so the same
    // first five and last eleven are kept.
    QTest::newRow("deep path of escapes") << "path" << "/home/user/" + turned.repeated(30) + "entries.dat"
                                          << "/home/user/" + turned_shown.repeated(5) + e + turned_shown.repeated(11) +
                                                 "entries.dat";
}

// A text from outside keeps, in a message, a part that the user knows it by, as it is
// written: never so much that the program's own words after it are cut off, and nothing in
// it that turns those words around or starts a line the count of lines missed.
void TestHelpers::quoted_in_message() {
    QFETCH(QString, kind);
    QFETCH(QString, text);
    QFETCH(QString, quoted);
    // The kind picks the helper: value, address, or anything else as a path.
    const QString shown = kind == "value" ? value_in_message(text) : kind == "address" ? address_in_message(text)
                                                                                        : path_in_message(text);
    QCOMPARE(shown, quoted);
}

void TestHelpers::text_file() {
    CoreFixture fx;
    const QString path = fx.path("report.txt");
    // false writes the file anew and true adds to its end; the compare below shows the first line
    // still there. Every line written ends in CRLF.
    QVERIFY(fx.core->write_text_file(path, "one", false));
    QVERIFY(fx.core->write_text_file(path, QString::fromUtf8("caf\u00e9 \u20ac"), true));
    // The é and € are written as one byte each, as the compared bytes show, not as UTF-8.
    QCOMPARE(read_file(path), QByteArray("one\r\ncaf\xe9 \x80\r\n"));
    QVERIFY(fx.core->write_text_file(path, "new", false));
    QCOMPARE(read_file(path), QByteArray("new\r\n"));
    // A folder that does not exist makes the write fail, and a box starting with the report error
    // text is shown.
    QVERIFY(!fx.core->write_text_file(fx.path("no/such/folder/r.txt"), "x", false));
    QVERIFY(fx.messages.box_texts().last().startsWith("Error: Failure to generate report. Error: "));
}

void TestHelpers::date_texts_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("date");  // invalid: refused
    // Every valid row reads as this date. Times after it must be accepted, but only the date is
    // compared.
    const QDate d(2024, 5, 6);
    QTest::newRow("short form") << "en_US" << "5/6/2024" << d;
    QTest::newRow("two-digit year") << "en_US" << " 5/6/24 " << d;
    QTest::newRow("with a 12-hour time") << "en_US" << "5/6/2024 12:00:00 PM" << d;
    QTest::newRow("with a short time") << "en_US" << "5/6/2024 9:30 AM" << d;
    QTest::newRow("ISO date and time") << "en_US" << "2024-05-06T12:00:00" << d;
    QTest::newRow("ISO date, blank, time") << "en_US" << "2024-05-06 12:00:00" << d;
    QTest::newRow("day first with its time") << "de_DE" << "06.05.2024 14:05:09" << d;
    QTest::newRow("no locale of its own") << "C" << "5/6/2024 2:05:09 PM" << d;
    QTest::newRow("time that is none") << "en_US" << "5/6/2024 noon" << QDate();
    QTest::newRow("time alone") << "en_US" << "12:00:00 PM" << QDate();
    QTest::newRow("impossible day") << "en_US" << "2/30/2024 1:00:00 PM" << QDate();
    QTest::newRow("leading zeros") << "en_US" << "05/06/2024" << d;
    QTest::newRow("blanks before the time") << "en_US" << "5/6/2024   9:30 AM" << d;
    QTest::newRow("midnight as hour 0") << "en_US" << "5/6/2024 0:00:00 AM" << d;
    QTest::newRow("year before Christ") << "en_US" << "5/6/-2024" << QDate(-2024, 5, 6);
    QTest::newRow("three-digit year") << "en_US" << "5/6/202" << QDate();
    QTest::newRow("two-digit leap day of 1900") << "en_US" << "2/29/00" << QDate();
    // The de_DE short form wants two digits for day and month, so 6.5.2024 is refused.
    QTest::newRow("two digits where two are asked") << "de_DE" << "6.5.2024" << QDate();
    QTest::newRow("AM/PM text of the locale") << "fi_FI" << "6.5.2024 1:00 IP." << d;
    // Text after an ISO date does not stop the date being read.
    QTest::newRow("ISO date with text after it") << "en_US" << "2024-05-06x" << d;
}

void TestHelpers::date_texts() {
    QFETCH(QString, locale);
    QFETCH(QString, text);
    QFETCH(QDate, date);
    // The default locale is set only for the parse. It is put back to en_US before the compare, so
    // a failing row cannot leave its locale to the rows after it.
    QLocale::setDefault(QLocale(locale));
    const QDate parsed = parse_date_text(text);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QCOMPARE(parsed, date);
}

void TestHelpers::time_texts_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QTime>("time");  // invalid: refused
    QTest::newRow("12-hour") << "2:05:09 PM" << QTime(14, 5, 9);
    // The narrow no-break space between the time and pm counts as a blank.
    QTest::newRow("12-hour, short, no-break space") << QString::fromUtf8("2:05\u202Fpm") << QTime(14, 5);
    QTest::newRow("24-hour") << "14:05:09" << QTime(14, 5, 9);
    QTest::newRow("ISO with a fraction") << "14:05:09.5" << QTime(14, 5, 9, 500);
    // The blanks on each side are trimmed before the length is checked, so 600 of them do not make
    // the text too long.
    QTest::newRow("blanks around do not count")
        << QString(300, u' ') + "14:05" + QString(300, QChar(0x00A0)) << QTime(14, 5);
    QTest::newRow("no time") << "noon" << QTime();
    // The same time followed by a megabyte is longer than any time, so it is refused.
    QTest::newRow("a time and a megabyte more") << "2:05:09 PM" + QString(1 << 20, u'x') << QTime();
}

void TestHelpers::time_texts() {
    QFETCH(QString, text);
    QTEST(parse_time_text(text), "time");
}

// A text longer than any time of day is no time, whoever hands it over: it is refused
// before it is parsed, so a megabyte costs less than reading one short time, where parsing
// it costs about a hundred times as much.
void TestHelpers::long_time_text_is_refused_unparsed() {
    const QString time = "2:05:09 PM";
    const QString text = time + QString(1 << 20, u'x');
    // Both sides parse ten times. The check below holds the ratio that measure_growth reports
    // under 4.
    const Growth g = measure_growth([&](bool large) {
        for (int i = 0; i < 10; ++i) parse_time_text(large ? text : time);
    });
    QVERIFY2(g.ratio() < 4, qPrintable(g.text()));
}

namespace {

// The locale's reader as QLocale itself reads each text, form after form: what the date
// reader must give, only faster.
namespace as_qlocale {

// Narrow and ordinary no-break spaces become plain blanks, so a form or text holding either
// matches one written with a blank.
QString plain_blanks(QString s) {
    s.replace(QChar(0x202F), u' ');
    s.replace(QChar(0x00A0), u' ');
    return s;
}

QDate date(const QString& text) {
    const QLocale locale;
    // The locale's short date form is tried first.
    QDate d = locale.toDate(text, short_date_format());
    if (!d.isValid()) {
        d = locale.toDate(text, QString(short_date_format()).replace("yyyy", "yy"));
        // Years read through a two-digit form land in the 1900s. One below 1950 is moved on a
        // century, so "5/6/24" reads as 1924 and gives 2024. A date that does not exist in the
        // 1900s year, such as 29 February 1900, is refused before any move.
        if (d.isValid() && d.year() < 1950) d = d.addYears(100);
    }
    // A text that neither form reads is tried last as an ISO date.
    return d.isValid() ? d : QDate::fromString(text, Qt::ISODate);
}

QTime time(const QString& input) {
    const QString text = plain_blanks(input).trimmed();
    // A blank or over-long text is refused before any form is tried. The limit is checked after
    // trimming.
    if (text.isEmpty() || text.size() > kMaxDateTimeText) return QTime();
    const QLocale locale;
    // Forms are tried in this order and the first that reads wins. First comes the program's own
    // time form, then the locale's short form with plain blanks, then 12-hour and 24-hour forms
    // with and without seconds. ISO is the last chance.
    for (const QString& f : {time_format(), plain_blanks(locale.timeFormat(QLocale::ShortFormat)),
                             QStringLiteral("h:mm:ss AP"), QStringLiteral("h:mm AP"), QStringLiteral("H:mm:ss"),
                             QStringLiteral("H:mm")}) {
        const QTime t = locale.toTime(text, f);
        if (t.isValid()) return t;
    }
    return QTime::fromString(text, Qt::ISODate);
}

bool date_time(const QString& input, QDate& date, QTime& time) {
    const QString text = input.trimmed();
    date = QDate();
    time = QTime();
    if (text.isEmpty() || text.size() > kMaxDateTimeText) return false;
    // Only a text holding a 'T' is tried as an ISO date and time. On success, both parts come from
    // that reading.
    const QDateTime iso = text.contains(u'T') ? QDateTime::fromString(text, Qt::ISODate) : QDateTime();
    if (iso.isValid()) {
        date = iso.date();
        time = iso.time();
        return true;
    }
    // Next the whole text is tried as a date alone, which leaves the time invalid.
    date = as_qlocale::date(text);
    if (date.isValid()) return true;
    // Otherwise each blank in turn is tried as the split, with the date before it and the time
    // after it. The first split where both read wins, so "5/6/2024 9:30 AM" splits at its first
    // blank.
    for (qsizetype at = text.indexOf(u' '); at > 0; at = text.indexOf(u' ', at + 1)) {
        const QDate d = as_qlocale::date(text.left(at).trimmed());
        // The time is only tried when the date before the blank reads.
        const QTime t = d.isValid() ? as_qlocale::time(text.mid(at + 1)) : QTime();
        if (t.isValid()) {
            date = d;
            time = t;
            return true;
        }
    }
    // When no split works, the date is cleared too, so a refused text gives an invalid date and an
    // invalid time together.
    date = QDate();
    return false;
}

} // namespace as_qlocale

} // namespace

void TestHelpers::date_reader_reads_as_qlocale_data() {
    QTest::addColumn<QString>("locale");
    // Month first, day first, year first, with AM/PM texts of several kinds, blanks and
    // points in the forms, forms QLocale keeps reading itself (digits of their own, AM/PM
    // texts in letters with a case).
    for (const char* name : {"C", "en_US", "en_GB", "de_DE", "fi_FI", "sv_SE", "nl_NL", "ja_JP", "ko_KR", "hu_HU",
                             "es_ES", "el_GR", "ar_EG", "bg_BG"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

// Texts the locale writes, changed a character or two, and texts made of the pieces of
// dates and times, read by the date reader and by QLocale form after form: every one must
// come out the same.
void TestHelpers::date_reader_reads_as_qlocale() {
    QFETCH(QString, locale);
    // "C" uses QLocale::c() rather than a locale looked up by that name.
    const QLocale l = locale == "C" ? QLocale::c() : QLocale(locale);
    // The reader under test and the reference both read the default locale, so setting it here is
    // what makes each row test its own locale.
    QLocale::setDefault(l);
    const QStringList numbers = {"0", "00", "1", "01", "9", "12", "13", "24", "29", "31", "32", "59", "60", "99",
                                 "000", "2024", "0000", "9999", "12345"};
    const QStringList between = {"/", ".", "-", ":", " ", "  ", ". ", "T", "\t", QString(QChar(0xA0)),
                                 QString(QChar(0x202F)), "+", "'", "Z", "(", "\u6642"};
    // These hold AM/PM texts in several cases and spellings, letters and digits from outside
    // ASCII, the locale's own AM text and its PM text upper-cased.
    const QStringList words = {"AM", "am", "pM", "P", "A", "a.m.", "ip.", "x", "\u212A", "\u0130", "\uFF11",
                               "\u0661", "\u5348\u524d", l.amText(), l.pmText().toUpper()};
    const QStringList forms = {short_date_format(), time_format(), l.timeFormat(QLocale::ShortFormat),
                               "h:mm:ss AP", "H:mm", "M/d/yy", "yyyy-MM-dd"};
    QRandomGenerator random(36);
    auto pick = [&](const QStringList& list) { return list[int(random.bounded(int(list.size())))]; };
    int valid = 0;
    for (int round = 0; round < 4000; ++round) {
        QString text;
        // Odd rounds join one to eight random pieces. Even rounds write a real date and time in
        // one or two of the forms, then make up to two edits, each inserting a separator or a
        // number or removing a character.
        if (round % 2) {
            for (int i = 1 + int(random.bounded(8)); i > 0; --i) {
                const int kind = int(random.bounded(10));
                text += pick(kind < 5 ? numbers : kind < 8 ? between : words);
            }
        } else {
            // Days stop at 28 so that every month holds them. Years run from -30 to 2099.
            const QDateTime when(QDate(int(random.bounded(-30, 2100)), 1 + int(random.bounded(12)),
                                       1 + int(random.bounded(28))),
                                 QTime(int(random.bounded(24)), int(random.bounded(60)), int(random.bounded(60))));
            text = l.toString(when, pick(forms) + (random.bounded(2) ? " " + pick(forms) : QString()));
            for (int edits = int(random.bounded(3)); edits > 0 && !text.isEmpty(); --edits) {
                const int at = int(random.bounded(int(text.size())));
                if (random.bounded(2)) text.insert(at, pick(random.bounded(2) ? between : numbers));
                else text.remove(at, 1);
            }
        }
        QDate date, expected_date;
        QTime time, expected_time;
        // Each text is read as a date and time and as a time alone. Each result must match the
        // reference exactly, including which parts are invalid.
        const bool read = parse_date_time_text(text, date, time);
        QCOMPARE(read, as_qlocale::date_time(text, expected_date, expected_time));
        QVERIFY2(date == expected_date && time == expected_time, qPrintable(text));
        const QTime time_alone = parse_time_text(text);
        QVERIFY2(time_alone == as_qlocale::time(text), qPrintable(text));
        // Counts the texts where either reader found something, for the check at the end.
        valid += read || time_alone.isValid();
    }
    // Puts back the en_US default that the other tests expect.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // Enough of them are dates or times for the comparison to say something.
    QVERIFY2(valid > 250, qPrintable(QString::number(valid)));
}

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication, so no GUI is needed.
QTEST_GUILESS_MAIN(TestHelpers)
#include "tst_helpers.moc"

// Keeping a page on disk without a browser: block removal, file-name cleaning, the
// saved text's bytes, and the capture over a scripted document and transport.
#include "references/page_capture.h"
#include "platform/qt_platform.h"
#include "support/fakes.h"
#include "support/growth.h"
#include "support/loopback_http.h"
#include "support/scripted_document.h"

#include <QDir>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QUrl>
#include <QtTest>

using namespace qb;
using namespace qb::test;

namespace {

// A started core fixture with its messages cleared and a WebData/ folder made in it. A test sets
// the document, hooks, budget or transport it needs, then calls run, which builds a fresh
// PageCapture over them and leaves behind what that capture wrote.
struct CaptureFixture {
    CaptureFixture() {
        fx.start();
        fx.messages.boxes.clear();  // the start-up's own notices
        // The folder ends in "/", so the tests reach a file in it by plain joining, as in f.folder
        // + "logo.gif".
        folder = fx.path("WebData/");
        QDir().mkpath(folder);
    }
    // The name defaults to "page", so the page file is the folder plus "page.htm", which
    // pictures_fetched_once_and_references_rewritten checks. page_path starts empty, is handed to
    // the capture's run and is read afterwards.
    PageCapture::Result run(ScriptedDocument& doc, const QString& name = "page") {
        // A test's own transport when http is set, else the fixture's fake. Tests fill the fake's
        // by_url and during_get, and read its requests and deadlines.
        PageCapture capture(http ? http : &fx.http, folder, hooks);
        // A budget of -1 leaves the capture at its own default; kDefaultFetchBudgetMs bounds what
        // the fake sees then. Any value of 0 or more replaces it for this run.
        if (budget >= 0) capture.set_fetch_budget_ms(budget);
        const PageCapture::Result r = capture.run(doc, name, page_path);
        // Read once the run is over, so it holds the bare file names of the pictures kept by this
        // capture alone, in the order they were kept.
        written = capture.written_pictures();
        return r;
    }
    // Files only, sorted by name, so each comparison lists names alphabetically. A folder such as
    // the "sub" made by reference_names_that_leave_the_folder_are_refused is not listed.
    QStringList files() const { return QDir(folder).entryList(QDir::Files, QDir::Name); }
    CoreFixture fx;
    QString folder;
    QString page_path;
    QStringList written;
    PageCapture::Hooks hooks;
    // -1: no budget of the test's own.
    int budget = -1;
    // Null: the fixture's fake answers the capture.
    HttpTransport* http = nullptr;  // in place of the fake
};

// The reference a saved picture gets: its name, beside the page.
QString local(const QString& path) { return QFileInfo(path).fileName(); }
QString file_address(const QString& path) { return QString::fromUtf8(QUrl::fromLocalFile(path).toEncoded()); }

// The bytes of a small picture of each kind, told apart by what follows their header.
QByteArray gif(const QByteArray& tail) { return "GIF89a" + tail; }
QByteArray jpeg(const QByteArray& tail) { return "\xFF\xD8\xFF\xE0" + tail; }
QByteArray png(const QByteArray& tail) { return "\x89PNG\r\n\x1A\n" + tail; }
// The length is given because the bytes hold zeros, at which a plain char literal would end.
QByteArray webp(const QByteArray& tail) { return QByteArray("RIFF\x04\x00\x00\x00WEBPVP8L", 16) + tail; }
// Text, not binary: svg_by_its_text and the SVG rows want a document whose root element is svg.
QByteArray svg(const QByteArray& tail) { return "<svg xmlns=\"http://www.w3.org/2000/svg\"><desc>" + tail + "</desc></svg>"; }
// A picture of the kind the name's ending gives.
QByteArray picture_for(const QString& name, const QByteArray& tail) {
    const QString n = name.toLower();
    if (n.endsWith(".gif")) return gif(tail);
    if (n.endsWith(".png")) return png(tail);
    if (n.endsWith(".webp")) return webp(tail);
    if (n.endsWith(".svg")) return svg(tail);
    return jpeg(tail);
}

// Answers every address at once with the same small picture.
class InstantPictures : public HttpTransport {
public:
    std::optional<QByteArray> get(const QUrl&) override { return gif("x"); }
};

} // namespace

// Each slot ending in _data fills the rows of the slot of the same name without it, which QFETCH
// and QTEST then read row by row.
class TestPageCapture : public QObject {
    Q_OBJECT
private slots:
    void remove_tag_content_data();
    void remove_tag_content();
    void remove_tag_content_of_a_megabyte();
    void file_names_are_cleaned_data();
    void file_names_are_cleaned();
    void folder_names_data();
    void folder_names();
    void page_text_is_ascii_in_every_place_data();
    void page_text_is_ascii_in_every_place();
    void pictures_fetched_once_and_references_rewritten();
    void a_page_with_a_base_address_keeps_file_addresses();
    void picture_kinds_by_name_data();
    void picture_kinds_by_name();
    void svg_by_its_text_data();
    void svg_by_its_text();
    void same_name_from_two_addresses_keeps_both();
    void picture_names_never_start_with_a_dot_data();
    void picture_names_never_start_with_a_dot();
    void pictures_are_never_written_through_a_link_data();
    void pictures_are_never_written_through_a_link();
    void many_pictures_of_one_name_take_linear_time();
    void failed_pictures_data();
    void failed_pictures();
    void one_message_counts_the_pictures_left_out_data();
    void one_message_counts_the_pictures_left_out();
    void stopping_between_pictures_writes_no_page();
    void five_hundred_pictures_and_a_fetch_budget();
    void the_budget_bounds_a_slow_picture();
    void hanging_and_oversized_pictures_through_the_transport();
    void kept_pages_are_found_where_their_folder_is_now_data();
    void kept_pages_are_found_where_their_folder_is_now();
    void typed_addresses_read_as_an_address_bar_reads_them_data();
    void typed_addresses_read_as_an_address_bar_reads_them();
    void reference_names_that_leave_the_folder_are_refused_data();
    void reference_names_that_leave_the_folder_are_refused();
};

// The open tag is matched without its ">" and in any case of letters. Nested openings carry the
// block further: with one or two of them it runs to the matching end. In the three-openings row it
// ends at the third end tag, so "6</script>b" stays. Where no end tag follows, the text is left as
// it was.
void TestPageCapture::remove_tag_content_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("result");
    QTest::newRow("no block") << "abc" << "abc";
    QTest::newRow("capitals") << "a<SCRIPT>x</SCRIPT>b" << "ab";
    QTest::newRow("lower case") << "a<script type=\"t\">x()</script>b" << "ab";
    QTest::newRow("two blocks") << "1<script>a</script>2<Script>b</sCript>3" << "123";
    QTest::newRow("one nested opening") << "a<script>1<script>2</script>3</script>b" << "ab";
    QTest::newRow("two nested openings") << "a<script>1<script>2<script>3</script>4</script>5</script>b" << "ab";
    QTest::newRow("three nested openings") << "a<script>1<script>2<script>3<script>x</script>4</script>5</script>6</script>b"
                                           << "a6</script>b";
    QTest::newRow("nested without a later end") << "a<script>1<script>2</script>b" << "ab";
    QTest::newRow("no end tag") << "a<script>x" << "a<script>x";
    QTest::newRow("one character after") << "<script>x</script>z" << "z";
    QTest::newRow("block at the end") << "a<script>x</script>" << "a";
}

// The result starts out as "stale". Since no expected text holds it, the call replaces the output
// rather than adding to it.
void TestPageCapture::remove_tag_content() {
    QFETCH(QString, text);
    QString result = "stale";
    qb::remove_tag_content(text, "<SCRIPT", "</SCRIPT>", result);
    QTEST(result, "result");
}

// Lines of 77 characters until the page passes 1 MiB: about 13,600 paragraphs, each with a block.
// The time is only printed; what is checked is that every block went and the text before the first
// one stayed.
void TestPageCapture::remove_tag_content_of_a_megabyte() {
    QString page;
    while (page.size() < 1024 * 1024)
        page += QStringLiteral("<p>Some text of the article, line after line.</p><script>var a = 1;</script>\n");
    QString result;
    QElapsedTimer t;
    t.start();
    qb::remove_tag_content(page, "<SCRIPT", "</SCRIPT>", result);
    qInfo() << "1 MB block removal:" << t.elapsed() << "ms";
    QVERIFY(!result.contains("script"));
    QVERIFY(result.startsWith("<p>Some text"));
}

// "cleaned" is what the argument holds after the call, and "returned" is the return value. They
// differ only for an empty name, which stays empty in place but comes back as "No Name Given". In
// "the nine" each refused character becomes one blank, so ten letters keep nine blanks between
// them.
void TestPageCapture::file_names_are_cleaned_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("cleaned");
    QTest::addColumn<QString>("returned");
    QTest::newRow("plain") << "Earnings up" << "Earnings up" << "Earnings up";
    QTest::newRow("the nine") << "a/b\\c'd*e?f<g>h|i:j" << "a b c d e f g h i j" << "a b c d e f g h i j";
    QTest::newRow("double quote stays") << "say \"hi\"" << "say \"hi\"" << "say \"hi\"";
    QTest::newRow("control characters") << QString("tab\there\nnew\x7f") << "tab here new " << "tab here new ";
    QTest::newRow("only such characters") << "/:?" << "   " << "   ";
    QTest::newRow("empty") << "" << "" << "No Name Given";
    // Every character of the 7-bit set on its own, and a few beyond it: the nine, the
    // control characters and DEL become a blank, all others stay.
    const QString refused = QStringLiteral("/\\'*?<>|:");
    // 128 rows, one per 7-bit code point set between "a" and "b". 32 control characters, DEL and
    // the nine refused ones make 42 rows that become "a b". The other 86 come back unchanged, the
    // double quote among them.
    for (char16_t u = 0; u < 0x80; ++u) {
        const bool blank = u < 0x20 || u == 0x7F || refused.contains(QChar(u));
        const QString name = QStringLiteral("a") + QChar(u) + QStringLiteral("b");
        const QString cleaned = blank ? QStringLiteral("a b") : name;
        // Each row is named by its code point, as "U+002F", so a failing row shows which character
        // it was.
        QTest::addRow("U+%04X", unsigned(u)) << name << cleaned << cleaned;
    }
    // Beyond 7 bits nothing changes, not even U+FF0F, a slash of another width. Only the 7-bit
    // characters above are refused.
    for (char16_t u : {u'\u00A0', u'\u00E9', u'\u20AC', u'\u4E2D', u'\uFF0F'})
        QTest::addRow("U+%04X", unsigned(u)) << QString(QChar(u)) << QString(QChar(u)) << QString(QChar(u));
}

// The argument is compared after the call, so this checks that the function cleans it in place as
// well as what it returns.
void TestPageCapture::file_names_are_cleaned() {
    QFETCH(QString, name);
    const QString returned = remove_invalid_filename_char(name);
    QTEST(name, "cleaned");
    QTEST(returned, "returned");
}

// ".", ".." and a name of blanks alone are refused. Dots inside or at the end of a name, as in
// "A.B.", are allowed.
void TestPageCapture::folder_names_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("usable");
    QTest::newRow("name") << "Acme Corp" << true;
    QTest::newRow("dot") << "." << false;
    QTest::newRow("dot dot") << ".." << false;
    QTest::newRow("blanks") << "   " << false;
    QTest::newRow("dots in a name") << "A.B." << true;
}

void TestPageCapture::folder_names() {
    QFETCH(QString, name);
    QTEST(usable_folder_name(name), "usable");
}

// In text and attribute values each character past ASCII becomes a decimal reference: U+00F6 is
// 246, so "&#246;". U+1F600 gives one reference, 128512, not one per half of its pair. A lone half
// gives 65533. Title and textarea read references, so they get the same treatment.
void TestPageCapture::page_text_is_ascii_in_every_place_data() {
    QTest::addColumn<QString>("html");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("ASCII as it is") << "<p class=\"a\">x &amp; y</p>" << QByteArray("<p class=\"a\">x &amp; y</p>");
    QTest::newRow("text") << QStringLiteral("B\u00f6rsenkurse f\u00fcr Sie 8,294 \u20ac \u201cso\u201d \u4e2d")
                          << QByteArray("B&#246;rsenkurse f&#252;r Sie 8,294 &#8364; &#8220;so&#8221; &#20013;");
    QTest::newRow("beyond 16 bits, one reference") << QStringLiteral("\U0001F600!") << QByteArray("&#128512;!");
    QTest::newRow("half a pair") << QString(QChar(0xD83D)) + "x" << QByteArray("&#65533;x");
    QTest::newRow("attribute values") << QStringLiteral("<img alt=\"a>b <style> \u00e9\" title='\u00fc'>\u00e4")
                                      << QByteArray("<img alt=\"a>b <style> &#233;\" title='&#252;'>&#228;");
    QTest::newRow("title and textarea read references")
        << QStringLiteral("<title>\u00c4</title><textarea>\u00e9</textarea>")
        << QByteArray("<title>&#196;</title><textarea>&#233;</textarea>");
    // Style text takes CSS escapes, hex with a closing blank: "größe" gives "gr\f6 \df e". The
    // blank keeps the "e" after it from being read as a fourth hex digit. Before "\1f600 " the
    // escape's blank and the text's own blank make two.
    QTest::newRow("style") << QStringLiteral("<style>.gr\u00f6\u00dfe::after { content: \"\u20ac \U0001F600\" }</style>\u00fc")
                           << QByteArray("<style>.gr\\f6 \\df e::after { content: \"\\20ac  \\1f600 \" }</style>&#252;");
    QTest::newRow("style in capitals with attributes")
        << QStringLiteral("<STYLE media=\"screen\">b{x:\"\u00e9\"}</Style>\u00e9")
        << QByteArray("<STYLE media=\"screen\">b{x:\"\\e9 \"}</Style>&#233;");
    QTest::newRow("style in a picture") << QStringLiteral("<svg><style>t{x:\"\u00e9\"}</style></svg>")
                                        << QByteArray("<svg><style>t{x:\"\\e9 \"}</style></svg>");
    QTest::newRow("script") << QStringLiteral("<script type=\"x\">var s = \"\u00fc\U0001F600\";</script>\u00e9")
                            << QByteArray("<script type=\"x\">var s = \"\\u00fc\\ud83d\\ude00\";</script>&#233;");
    // Only a whole tag name opens a style. "<styles>", or a style named inside a comment, leaves
    // the text after it as ordinary text with decimal references.
    QTest::newRow("a tag that only begins like style") << QStringLiteral("<styles>\u00e9</styles>")
                                                        << QByteArray("<styles>&#233;</styles>");
    QTest::newRow("a comment naming a style") << QStringLiteral("<!-- <style> \u00e9 -->\u00fc<b>")
                                              << QByteArray("<!-- <style> &#233; -->&#252;<b>");
    // A style never closed runs to the end of the page, so what follows it is escaped as CSS.
    QTest::newRow("unclosed style") << QStringLiteral("<style>\u00e9") << QByteArray("<style>\\e9 ");
}

// A kept page reads the same whatever encoding its own meta tag or the browser's guess
// gives the file: ASCII only, each character in the escape its place reads.
void TestPageCapture::page_text_is_ascii_in_every_place() {
    QFETCH(QString, html);
    QTEST(encode_page_text(html), "bytes");
}

// Nine sources, five addresses fetched. logo.gif comes three times but is asked for once.
// x.gif?v=2 and Mixed.Jpg are of no kept kind and are never asked for, though the fake has no
// answer for them either. So there are 5 requests, 6 files with the page, and the script and
// object blocks are gone from the text.
void TestPageCapture::pictures_fetched_once_and_references_rewritten() {
    CaptureFixture f;
    ScriptedDocument doc;
    doc.sources = {"http://a.test/img/logo.gif", "http://a.test/img/logo.gif", "http://a.test/p/photo.JPG",
                   "http://a.test/img/logo.gif", "http://a.test/chart.png",    "http://a.test/x.gif?v=2",
                   "http://a.test/Mixed.Jpg",    "http://a.test/icon.svg",     "http://a.test/pic.webp"};
    doc.body = "<head></head><body><img src=\"{0}\"><img src=\"{1}\"><img src=\"{2}\"><img src=\"{3}\">"
               "<img src=\"{4}\"><img src=\"{5}\"><img src=\"{6}\"><img src=\"{7}\"><img src=\"{8}\">"
               "<SCRIPT>x</SCRIPT><object>o</object>\u00e9</body>";
    // Lengths are given because both pictures hold zero bytes.
    const QByteArray gif("GIF89a\x01\x00\x01\x00\x00\xff", 12);
    const QByteArray jpg("\xff\xd8\xff\xe0 jpeg \x00 bytes", 16);
    f.fx.http.by_url.insert("http://a.test/img/logo.gif", gif);
    f.fx.http.by_url.insert("http://a.test/p/photo.JPG", jpg);
    f.fx.http.by_url.insert("http://a.test/chart.png", png("chart"));
    f.fx.http.by_url.insert("http://a.test/icon.svg", svg("icon"));
    f.fx.http.by_url.insert("http://a.test/pic.webp", webp("pic"));
    QCOMPARE(f.run(doc), PageCapture::Result::saved);
    QCOMPARE(f.fx.http.requests.size(), 5);
    // Pictures keep their names as the addresses end, "photo.JPG" with its capitals. Sorting is by
    // name, so "page.htm" falls between "logo.gif" and "photo.JPG".
    QCOMPARE(f.files(), QStringList({"chart.png", "icon.svg", "logo.gif", "page.htm", "photo.JPG", "pic.webp"}));
    QCOMPARE(read_file(f.folder + "logo.gif"), gif);
    QCOMPARE(read_file(f.folder + "photo.JPG"), jpg);
    QCOMPARE(read_file(f.folder + "chart.png"), png("chart"));
    QCOMPARE(read_file(f.folder + "icon.svg"), svg("icon"));
    QCOMPARE(read_file(f.folder + "pic.webp"), webp("pic"));
    // The page and its pictures share one folder, so a reference is the bare file name.
    auto at = [&](const char* name) { return local(f.folder + name); };
    // Pictures of no kind kept show from where the page had them.
    const QString expected = "<head></head><body><img src=\"" + at("logo.gif") + "\"><img src=\"" + at("logo.gif") +
                             "\"><img src=\"" + at("photo.JPG") + "\"><img src=\"" + at("logo.gif") + "\"><img src=\"" +
                             at("chart.png") + "\"><img src=\"http://a.test/x.gif?v=2\"><img src=\"http://a.test/Mixed.Jpg\">"
                             "<img src=\"" + at("icon.svg") + "\"><img src=\"" + at("pic.webp") + "\">&#233;</body>\r\n";
    // The page is ASCII by encode_page_text, so Latin-1 reads it byte for byte.
    QCOMPARE(QString::fromLatin1(read_file(f.page_path)), expected);
    QCOMPARE(f.page_path, f.folder + "page.htm");
    // No box: pictures that are not kept are left out without counting as failures.
    QCOMPARE(f.fx.messages.box_texts(), QStringList());
}

// Names beside the page would resolve against a base address the page names itself.
void TestPageCapture::a_page_with_a_base_address_keeps_file_addresses() {
    // With a base address set, the kept picture's reference is its full file address. The picture
    // that is not kept keeps its web address.
    CaptureFixture f;
    ScriptedDocument doc;
    doc.base = true;
    doc.sources = {"http://a.test/img/logo.gif", "http://a.test/x.gif?v=2"};
    doc.body = "<head><base href=\"http://a.test/\"></head><body><img src=\"{0}\"><img src=\"{1}\"></body>";
    f.fx.http.by_url.insert("http://a.test/img/logo.gif", gif("logo"));
    QCOMPARE(f.run(doc), PageCapture::Result::saved);
    QCOMPARE(doc.written_sources, QStringList({file_address(f.folder + "logo.gif"), "http://a.test/x.gif?v=2"}));
}

// Only an ending that is all lower case or all capitals is kept: ".gif" and ".GIF", but not
// ".gIF", ".Jpg", ".Png" or ".WebP". ".jpeg", ".svgz", a query after the name and a name with no
// dot are never fetched.
void TestPageCapture::picture_kinds_by_name_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("kept");
    QTest::newRow(".gif") << "logo.gif" << true;
    QTest::newRow(".GIF") << "LOGO.GIF" << true;
    QTest::newRow(".jpg") << "photo.jpg" << true;
    QTest::newRow(".JPG") << "PHOTO.JPG" << true;
    QTest::newRow(".png") << "chart.png" << true;
    QTest::newRow(".PNG") << "CHART.PNG" << true;
    QTest::newRow(".webp") << "pic.webp" << true;
    QTest::newRow(".WEBP") << "PIC.WEBP" << true;
    QTest::newRow(".svg") << "icon.svg" << true;
    QTest::newRow(".SVG") << "ICON.SVG" << true;
    QTest::newRow(".Jpg") << "Mixed.Jpg" << false;
    QTest::newRow(".gIF") << "mixed.gIF" << false;
    QTest::newRow(".Png") << "mixed.Png" << false;
    QTest::newRow(".WebP") << "mixed.WebP" << false;
    QTest::newRow(".svgz") << "icon.svgz" << false;
    QTest::newRow(".jpeg") << "photo.jpeg" << false;
    QTest::newRow("query after the name") << "x.gif?v=2" << false;
    QTest::newRow("query after a PNG") << "x.png?w=200" << false;
    QTest::newRow("no dot") << "gif" << false;
    QTest::newRow("no dot before webp") << "webp" << false;
}

void TestPageCapture::picture_kinds_by_name() {
    QFETCH(QString, name);
    QFETCH(bool, kept);
    CaptureFixture f;
    ScriptedDocument doc;
    const QString src = "http://a.test/img/" + name;
    doc.sources = {src};
    // Bytes of the kind the name gives, so every kept row passes the content check. For the other
    // rows the bytes are never asked for.
    const QByteArray bytes = picture_for(name, "kept");
    f.fx.http.by_url.insert(src, bytes);
    QCOMPARE(f.run(doc), PageCapture::Result::saved);
    // A picture that is not kept costs no request. Its reference stays the address the page had,
    // and no file and no message come of it.
    QCOMPARE(f.fx.http.requests.size(), kept ? 1 : 0);
    QCOMPARE(doc.written_sources, QStringList{kept ? local(f.folder + name) : src});
    QStringList files = kept ? QStringList({name, "page.htm"}) : QStringList{"page.htm"};
    files.sort();
    QCOMPARE(f.files(), files);
    if (kept) QCOMPARE(read_file(f.folder + name), bytes);
    QCOMPARE(f.fx.messages.box_texts(), QStringList());
}

// A kept row may start with a byte order mark, an XML declaration, comments (one holding ">"), a
// document type with an internal subset (its "]>" inside a quoted entity value) and a processing
// instruction. Only the first element must then be svg. An HTML page holding an svg, "<svgx", an
// unclosed comment or PNG bytes is not SVG.
void TestPageCapture::svg_by_its_text_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("kept");
    QTest::newRow("bare") << QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\"/>") << true;
    QTest::newRow("declaration, comment, type with a subset")
        << QByteArray("\xEF\xBB\xBF<?xml version=\"1.0\"?>\r\n<!-- made > by hand -->\n"
                      "<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\" \"x.dtd\" [ <!ENTITY a \"]>\"> ]>\n"
                      "<?xml-stylesheet href=\"s.css\"?>\t<svg\nwidth=\"1\"></svg>")
        << true;
    QTest::newRow("an error page") << QByteArray("<!DOCTYPE html><html><body><svg></svg></body></html>") << false;
    QTest::newRow("another element first") << QByteArray("<svgx/>") << false;
    QTest::newRow("plain text") << QByteArray("Not found") << false;
    QTest::newRow("an unclosed comment") << QByteArray("<!-- <svg>") << false;
    QTest::newRow("a PNG") << png("x") << false;
}

// A picture named SVG is kept when its text is an SVG document, and is a failed picture
// otherwise.
void TestPageCapture::svg_by_its_text() {
    QFETCH(QByteArray, text);
    QFETCH(bool, kept);
    CaptureFixture f;
    ScriptedDocument doc;
    doc.sources = {"http://a.test/icon.svg"};
    f.fx.http.by_url.insert("http://a.test/icon.svg", text);
    QCOMPARE(f.run(doc), PageCapture::Result::saved);
    // A rejected SVG is neither written nor counted as written. The page is still saved, and one
    // box names the file it would have had and the address.
    QCOMPARE(f.written, kept ? QStringList{"icon.svg"} : QStringList());
    QCOMPARE(f.fx.messages.box_texts(),
             kept ? QStringList()
                  : QStringList{"Error: Unable to save image" + f.folder +
                                "icon.svg in the web page. Error: The server sent no SVG picture from http://a.test/icon.svg"});
}

// banner.jpg and logo_2.gif are made first, as files an earlier page left in the folder. The run
// must find new names around them and never overwrite them.
void TestPageCapture::same_name_from_two_addresses_keeps_both() {
    CaptureFixture f;
    write_file(f.folder + "banner.jpg", "an earlier page's banner");
    write_file(f.folder + "logo_2.gif", "an earlier page's second logo");
    ScriptedDocument doc;
    doc.sources = {"http://one.test/logo.gif", "http://two.test/logo.gif",   "http://one.test/logo.gif",
                   "http://two.test/banner.jpg", "http://three.test/NoImage.jpg", "http://x.test/my%20pic.gif",
                   "http://three.test/logo.gif", "http://four.test/logo_1.gif"};
    doc.body = "{0}|{1}|{2}|{3}|{4}|{5}|{6}|{7}";
    f.fx.http.by_url.insert("http://one.test/logo.gif", gif("one"));
    f.fx.http.by_url.insert("http://two.test/logo.gif", gif("two"));
    f.fx.http.by_url.insert("http://two.test/banner.jpg", jpeg("new banner"));
    f.fx.http.by_url.insert("http://three.test/NoImage.jpg", jpeg("a real picture"));
    f.fx.http.by_url.insert("http://x.test/my%20pic.gif", gif("spaced"));
    f.fx.http.by_url.insert("http://three.test/logo.gif", gif("three"));
    f.fx.http.by_url.insert("http://four.test/logo_1.gif", gif("four"));
    QCOMPARE(f.run(doc), PageCapture::Result::saved);
    const QString d = f.folder;
    // The first free name each: an earlier page's file and an earlier picture's name are skipped.
    QCOMPARE(doc.written_sources, QStringList({local(d + "logo.gif"), local(d + "logo_1.gif"), local(d + "logo.gif"),
                                               local(d + "banner_1.jpg"), local(d + "NoImage_1.jpg"),
                                               local(d + "my_20pic.gif"), local(d + "logo_3.gif"),
                                               local(d + "logo_1_1.gif")}));
    QCOMPARE(read_file(d + "logo.gif"), gif("one"));
    QCOMPARE(read_file(d + "logo_1.gif"), gif("two"));
    QCOMPARE(read_file(d + "logo_3.gif"), gif("three"));
    QCOMPARE(read_file(d + "logo_2.gif"), QByteArray("an earlier page's second logo"));
    QCOMPARE(read_file(d + "banner.jpg"), QByteArray("an earlier page's banner"));
    // Eight sources with one repeated address make seven requests.
    QCOMPARE(f.fx.http.requests.size(), 7);
}

// A leading dot gets an underscore before it: ".png" gives "_.png". When that name is taken, "_1"
// and then "_2" go after its stem "_", so "__1.png" and "__2.png". The row's own "_.png" is also
// pushed to the next free name.
void TestPageCapture::picture_names_never_start_with_a_dot_data() {
    QTest::addColumn<QStringList>("names");  // after the address's last "/"
    QTest::addColumn<QStringList>("kept");   // the files they are kept in, in that order
    QTest::newRow("only an ending") << QStringList{".png"} << QStringList{"_.png"};
    QTest::newRow("a hidden name") << QStringList{".logo.gif"} << QStringList{"_.logo.gif"};
    QTest::newRow("two dots") << QStringList{"..jpg"} << QStringList{"_..jpg"};
    QTest::newRow("two of them, and the name they become")
        << QStringList{".png", "x/.png", "_.png"} << QStringList{"_.png", "__1.png", "__2.png"};
    QTest::newRow("taken by an earlier page") << QStringList{".gif"} << QStringList{"__1.gif"};
}

// A file whose name starts with a dot is hidden, and a backup leaves hidden files out: a
// picture is never kept under such a name, but renamed as a name that is taken would be.
void TestPageCapture::picture_names_never_start_with_a_dot() {
    QFETCH(QStringList, names);
    QFETCH(QStringList, kept);
    CaptureFixture f;
    write_file(f.folder + "_.gif", "an earlier page's picture");
    ScriptedDocument doc;
    for (int i = 0; i < names.size(); ++i) {
        // Each source lies under its own numbered folder, so addresses differ while their last
        // parts match. The tail of each picture's bytes is its index, which tells the files apart.
        const QString src = "http://a.test/" + QString::number(i) + "/" + names[i];
        doc.sources << src;
        f.fx.http.by_url.insert(src, picture_for(names[i], QByteArray::number(i)));
    }
    QCOMPARE(f.run(doc), PageCapture::Result::saved);
    QCOMPARE(f.written, kept);
    QStringList references;
    for (int i = 0; i < kept.size(); ++i) {
        references << local(f.folder + kept[i]);
        QCOMPARE(read_file(f.folder + kept[i]), picture_for(names[i], QByteArray::number(i)));
    }
    QCOMPARE(doc.written_sources, references);
    // Hidden is passed so files with a leading dot are listed at all. The filter then keeps only
    // those, and none may be there.
    QCOMPARE(QDir(f.folder).entryList(QDir::Files | QDir::Hidden).filter(QRegularExpression("^\\.")), QStringList());
}

void TestPageCapture::pictures_are_never_written_through_a_link_data() {
    QTest::addColumn<bool>("dangling");
    QTest::addColumn<bool>("during_download");  // else the link stands there before the capture
    QTest::newRow("a link to a file outside") << false << false;
    QTest::newRow("a link that names nothing yet") << true << false;
    QTest::newRow("a link to a file outside, planted during the download") << false << true;
    QTest::newRow("a link that names nothing yet, planted during the download") << true << true;
}

// A page folder can hold what a copy or an unpacked archive put there: a link where a
// picture's name would go keeps its name, and nothing outside the folder is written. One
// that another program puts at the chosen name while the picture downloads costs the
// picture, never a write through it.
void TestPageCapture::pictures_are_never_written_through_a_link() {
    // victim lies outside the page folder. In the dangling rows it is never made, so a write
    // through the link would create it.
    QFETCH(bool, dangling);
    QFETCH(bool, during_download);
    CaptureFixture f;
    QTemporaryDir outside;
    const QString victim = outside.path() + "/logo.gif";
    if (!dangling) write_file(victim, "outside");
    bool planted = false;
    // during_get fires while the one picture is fetched, so the link appears after the name was
    // chosen and before the write. planted records that linking worked, so the row cannot pass
    // without a link.
    if (during_download)
        f.fx.http.during_get = [&](const QUrl&) { planted = QFile::link(victim, f.folder + "logo.gif"); };
    else
        QVERIFY(QFile::link(victim, f.folder + "logo.gif"));
    ScriptedDocument doc;
    doc.sources << "http://a.test/logo.gif";
    f.fx.http.by_url.insert(doc.sources[0], gif("kept"));
    QCOMPARE(f.run(doc), PageCapture::Result::saved);
    // Either way the file outside is as it was: still missing, or still holding "outside".
    if (dangling)
        QVERIFY(!QFileInfo::exists(victim));
    else
        QCOMPARE(read_file(victim), QByteArray("outside"));
    // A link planted during the download costs the picture: nothing is written and one box reports
    // it.
    if (during_download) {
        QVERIFY(planted);
        QCOMPARE(f.written, QStringList());
        QCOMPARE(f.fx.messages.box_texts().filter("Unable to save image").size(), 1);
        return;
    }
    // A link standing before the capture is treated as a taken name. The picture goes to
    // logo_1.gif, and the link still points where it did.
    QCOMPARE(f.written, QStringList{"logo_1.gif"});
    QCOMPARE(read_file(f.folder + "logo_1.gif"), gif("kept"));
    QCOMPARE(QFileInfo(f.folder + "logo.gif").symLinkTarget(), victim);
}

// Pictures of one name from different addresses: four times as many take about four
// times as long to name and keep, not sixteen.
void TestPageCapture::many_pictures_of_one_name_take_linear_time() {
    // Every address is on another host, so each is fetched and needs a new name: logo.gif, then
    // logo_1.gif up to logo_7999.gif for 8,000. A ratio under 8 lies between the 4 of linear time
    // and the 16 of quadratic time.
    QStringList last_names;
    const Growth g = measure_growth([&](bool large) {
        const int n = large ? 8000 : 2000;
        CaptureFixture f;
        InstantPictures pictures;
        f.http = &pictures;
        ScriptedDocument doc;
        for (int i = 0; i < n; ++i) doc.sources << QStringLiteral("http://host%1.test/logo.gif").arg(i);
        f.run(doc);
        // Only the run of 8,000 keeps its last two references. value(1) gives an empty string
        // rather than failing if fewer were written.
        if (large) last_names = doc.written_sources.mid(n - 2);
    }, 5);
    qInfo("8,000 against 2,000 pictures: %s", qPrintable(g.text()));
    QCOMPARE(last_names.value(1), QString("logo_7999.gif"));
    QVERIFY2(g.ratio() < 8, qPrintable(g.text()));
}

// No reply and an empty reply give their own texts. Any other reply whose bytes do not match the
// kind its ending names gets that kind in the text: "logo.GIF" is a GIF, "chart.PNG" a PNG. A GIF
// of four bytes, a PNG header cut short and a RIFF file of another kind are refused the same way.
void TestPageCapture::failed_pictures_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<std::optional<QByteArray>>("reply");
    QTest::addColumn<QString>("why");
    QTest::newRow("no reply") << "gone.gif" << std::optional<QByteArray>() << "The picture could not be downloaded from ";
    QTest::newRow("empty") << "empty.jpg" << std::optional<QByteArray>(QByteArray()) << "The server sent no picture from ";
    QTest::newRow("an error page as a JPEG") << "photo.jpg"
                                             << std::optional<QByteArray>("<html><body>Not found</body></html>")
                                             << "The server sent no JPEG picture from ";
    QTest::newRow("an error page as a GIF") << "logo.GIF" << std::optional<QByteArray>("<!DOCTYPE html><p>gone</p>")
                                            << "The server sent no GIF picture from ";
    QTest::newRow("a GIF named JPEG") << "photo.JPG" << std::optional<QByteArray>(gif("x"))
                                      << "The server sent no JPEG picture from ";
    QTest::newRow("a JPEG named GIF") << "logo.gif" << std::optional<QByteArray>(jpeg("x"))
                                      << "The server sent no GIF picture from ";
    QTest::newRow("a GIF cut short") << "logo.gif" << std::optional<QByteArray>("GIF8") << "The server sent no GIF picture from ";
    QTest::newRow("an error page as a PNG") << "chart.png" << std::optional<QByteArray>("<html>Forbidden</html>")
                                            << "The server sent no PNG picture from ";
    QTest::newRow("a JPEG named PNG") << "chart.PNG" << std::optional<QByteArray>(jpeg("x"))
                                      << "The server sent no PNG picture from ";
    QTest::newRow("a PNG cut short") << "chart.png" << std::optional<QByteArray>("\x89PNG\r\n")
                                     << "The server sent no PNG picture from ";
    QTest::newRow("a sound named WebP") << "pic.webp" << std::optional<QByteArray>(QByteArray("RIFF\x04\x00\x00\x00WAVEfmt ", 16))
                                        << "The server sent no WebP picture from ";
    QTest::newRow("a WebP cut short") << "pic.webp" << std::optional<QByteArray>(QByteArray("RIFF\x04\x00\x00\x00WEB", 11))
                                      << "The server sent no WebP picture from ";
    QTest::newRow("an error page as an SVG") << "icon.svg" << std::optional<QByteArray>("<html><p>gone</p></html>")
                                             << "The server sent no SVG picture from ";
}

// A picture that cannot be had leaves no file and keeps the address the page had for it,
// which shows it again whenever the address answers; the page is kept.
void TestPageCapture::failed_pictures() {
    QFETCH(QString, name);
    QFETCH(std::optional<QByteArray>, reply);
    QFETCH(QString, why);
    CaptureFixture f;
    ScriptedDocument doc;
    const QString src = "http://a.test/" + name;
    // The failing picture comes first and a good one after it. This shows that a failure neither
    // stops the later pictures nor changes the page's result.
    doc.sources = {src, "http://a.test/ok.gif"};
    doc.body = "{0}|{1}";
    // by_url holds an optional. An empty one is a fetch that got no reply at all.
    f.fx.http.by_url.insert(src, reply);
    f.fx.http.by_url.insert("http://a.test/ok.gif", gif("ok"));
    QCOMPARE(f.run(doc), PageCapture::Result::saved);
    const QString d = f.folder;
    QCOMPARE(doc.written_sources, QStringList({src, local(d + "ok.gif")}));
    QCOMPARE(f.files(), QStringList({"ok.gif", "page.htm"}));
    QCOMPARE(f.written, QStringList{"ok.gif"});
    // One box joins the path the picture would have had, the reason and the address.
    QCOMPARE(f.fx.messages.box_texts(),
             QStringList{"Error: Unable to save image" + d + name + " in the web page. Error: " + why + src});
}

// Of six pictures the failing ones are the second on, so the first failing one is p1.gif. The
// count in the message is one less than the failing pictures: five failing gives "4 more". Long
// folders test how the address is quoted.
void TestPageCapture::one_message_counts_the_pictures_left_out_data() {
    QTest::addColumn<int>("failing");
    QTest::addColumn<int>("folder");  // letters of each address's folder
    QTest::addColumn<QString>("more");
    QTest::newRow("none") << 0 << 0 << "";
    QTest::newRow("one") << 1 << 0 << "";
    QTest::newRow("two") << 2 << 0 << " (1 more pictures could not be saved)";
    QTest::newRow("five") << 5 << 0 << " (4 more pictures could not be saved)";
    // A page's addresses of any length: the message quotes the first in part, and its count stays.
    QTest::newRow("five of 100,000 letters") << 5 << 100000 << " (4 more pictures could not be saved)";
}

// One box for the page, naming the first picture and counting the others that failed;
// pictures that were kept are not counted.
void TestPageCapture::one_message_counts_the_pictures_left_out() {
    QFETCH(int, failing);
    QFETCH(int, folder);
    QFETCH(QString, more);
    CaptureFixture f;
    ScriptedDocument doc;
    const QString site = "http://a.test/" + (folder ? QString(folder, u'q') + u'/' : QString());
    for (int i = 0; i < 6; ++i) {
        const QString src = site + QStringLiteral("p%1.gif").arg(i);
        doc.sources << src;
        // The failing ones among kept ones, from the second picture on.
        f.fx.http.by_url.insert(src, i >= 1 && i <= failing ? std::nullopt : std::optional<QByteArray>(gif("p")));
    }
    QCOMPARE(f.run(doc), PageCapture::Result::saved);
    QCOMPARE(f.written.size(), 6 - failing);
    if (failing == 0) {
        QCOMPARE(f.fx.messages.box_texts(), QStringList());
        return;
    }
    const QString quoted = folder ? "http://a.test/" + QString(186, u'q') + QString::fromUtf8("\u2026") : site + "p1.gif";
    const QString box = "Error: Unable to save image" + f.folder +
                        "p1.gif in the web page. Error: The picture could not be downloaded from " + quoted + more;
    QCOMPARE(f.fx.messages.box_texts(), QStringList{box});
    // The box's text also ends logs.txt, after ". Data: " and followed by a blank line, so it is
    // the last entry written.
    QVERIFY(read_file(f.fx.path("logs.txt")).endsWith(". Data: " + box.toUtf8() + "\r\n\r\n"));
}

// keep_going is asked between pictures. Cancelling while the second loads lets that picture finish
// and be written. The third is never asked for, the page file is never written and the result is
// stopped.
void TestPageCapture::stopping_between_pictures_writes_no_page() {
    CaptureFixture f;
    ScriptedDocument doc;
    doc.sources = {"http://a.test/1.gif", "http://a.test/2.gif", "http://a.test/3.gif"};
    doc.body = "{0}{1}{2}";
    for (const char* u : {"http://a.test/1.gif", "http://a.test/2.gif", "http://a.test/3.gif"})
        f.fx.http.by_url.insert(u, gif("p"));
    bool going = true;
    f.hooks.keep_going = [&] { return going; };
    f.fx.http.during_get = [&](const QUrl& u) {
        if (u.toString().endsWith("2.gif")) going = false;  // Cancel while the second one loads
    };
    QCOMPARE(f.run(doc), PageCapture::Result::stopped);
    QCOMPARE(f.files(), QStringList({"1.gif", "2.gif"}));
    QCOMPARE(f.fx.http.requests.size(), 2);
}

// 500 sources over 250 addresses (i % 250): each address is fetched once and written once.
void TestPageCapture::five_hundred_pictures_and_a_fetch_budget() {
    CaptureFixture f;
    ScriptedDocument doc;
    for (int i = 0; i < 500; ++i) {
        const QString u = QStringLiteral("http://a.test/p%1.gif").arg(i % 250);
        doc.sources << u;
        f.fx.http.by_url.insert(u, gif("p"));
    }
    QCOMPARE(f.run(doc), PageCapture::Result::saved);
    QCOMPARE(f.fx.http.requests.size(), 250);
    QCOMPARE(f.written.size(), 250);
    // Every fetch is given what is left of one deadline for all the pictures.
    QCOMPARE(f.fx.http.deadlines.size(), 250);
    // Every fetch got the same absolute deadline, which was no more than the default budget away.
    // So the budget is one span for the whole page, not a fresh one per picture.
    for (const QDeadlineTimer& d : std::as_const(f.fx.http.deadlines)) {
        QCOMPARE(d.deadlineNSecs(), f.fx.http.deadlines[0].deadlineNSecs());
        QVERIFY(d.remainingTime() <= PageCapture::kDefaultFetchBudgetMs);
    }

    // Pictures that keep the page waiting too long are given up, with one message.
    CaptureFixture slow;
    // A 50 ms budget with fetches that take 100 ms. The first fetch already overruns it, so the
    // second is never asked for, and a single box says the pictures took too long.
    slow.budget = 50;
    ScriptedDocument two;
    two.sources = {"http://a.test/a.gif", "http://a.test/b.gif"};
    slow.fx.http.during_get = [](const QUrl&) { QTest::qSleep(100); };
    slow.fx.http.by_url.insert("http://a.test/a.gif", gif("a"));
    slow.fx.http.by_url.insert("http://a.test/b.gif", gif("b"));
    QCOMPARE(slow.run(two), PageCapture::Result::saved);
    QCOMPARE(slow.fx.http.requests.size(), 1);
    QCOMPARE(slow.fx.messages.boxes.size(), 1);
    QVERIFY(slow.fx.messages.box_texts()[0].contains("took too long"));
}

// A server that keeps each picture back for 10 s, a budget of 300 ms: the first fetch is
// given up when the budget is spent, not when the picture or the transfer's own 30 s end.
void TestPageCapture::the_budget_bounds_a_slow_picture() {
    // Both pictures are held back 10 s by the server, far past the 300 ms budget the capture gets
    // below.
    LoopbackHttp server;
    for (const char* path : {"/slow1.gif", "/slow2.gif"}) {
        server.route(path, gif("slow"), "image/gif");
        server.delay(path, 10000);
    }
    QtHttpTransport transport;
    CaptureFixture f;
    f.http = &transport;
    f.budget = 300;
    ScriptedDocument doc;
    doc.sources = {server.url("/slow1.gif"), server.url("/slow2.gif")};
    QElapsedTimer t;
    t.start();
    QCOMPARE(f.run(doc), PageCapture::Result::saved);
    const qint64 took = t.elapsed();
    // The first fetch is cut off at the budget: the run ends far below the 10 s hold.
    QVERIFY2(took < 5000, qPrintable(QString::number(took)));
    QCOMPARE(server.requests.value(0), "/slow1.gif");
    QCOMPARE(f.files(), QStringList{"page.htm"});
    // No picture is written, and the message counts both pictures: the one cut off and the one
    // never fetched.
    QVERIFY(f.fx.messages.box_texts().value(0).endsWith("(1 more pictures could not be saved)"));
}

void TestPageCapture::hanging_and_oversized_pictures_through_the_transport() {
    LoopbackHttp server;
    // /hang.gif is the reply the test calls hanging. The transport's 300 ms time-out ends it.
    server.route("/hang.gif", LoopbackHttp::Reply{200, "image/gif", "", true});
    // 2 MiB of bytes, twice the 1 MiB limit the transport is given below.
    server.route("/huge.jpg", QByteArray(2 * 1024 * 1024, 'j'), "image/jpeg");
    server.route("/missing.gif", LoopbackHttp::Reply{404, "text/plain", "gone", false});
    server.route("/fine.gif", gif(" fine"), "image/gif");
    // The program's transport with a short time-out and a 1 MB limit in place of 30 s and 10 MB.
    QtHttpTransport transport(300, 1024 * 1024);
    CaptureFixture f;
    f.http = &transport;
    ScriptedDocument doc;
    doc.sources = {server.url("/hang.gif"), server.url("/huge.jpg"), server.url("/missing.gif"), server.url("/fine.gif")};
    doc.body = "{0}|{1}|{2}|{3}";
    QElapsedTimer t;
    t.start();
    QCOMPARE(f.run(doc), PageCapture::Result::saved);
    QVERIFY(t.elapsed() < 20000);  // far below the 60 s budget, far above a busy machine's delay
    QCOMPARE(f.files(), QStringList({"fine.gif", "page.htm"}));
    // The three failures keep their addresses on the page; only fine.gif gets a file. One box
    // counts the two after the first.
    QCOMPARE(doc.written_sources, QStringList({server.url("/hang.gif"), server.url("/huge.jpg"), server.url("/missing.gif"),
                                               local(f.folder + "fine.gif")}));
    QCOMPARE(f.fx.messages.boxes.size(), 1);
    QVERIFY(f.fx.messages.box_texts()[0].endsWith("(2 more pictures could not be saved)"));
}

// {here} is the program folder of today, {elsewhere} another folder holding a page of the same
// folder and name, and {secret} a file beside the program folder. An empty "opened" means the
// stored address comes back as it is.
void TestPageCapture::kept_pages_are_found_where_their_folder_is_now_data() {
    QTest::addColumn<QString>("stored");
    // The address opened, {secret} naming the file beside the program folder; "" for the stored address.
    QTest::addColumn<QString>("opened");
    QTest::addColumn<bool>("read");
    QTest::newRow("where it was kept") << "{here}/Acme/p.htm" << "" << true;
    QTest::newRow("kept elsewhere, one of its name here too") << "{elsewhere}/Acme/p.htm" << "{here}/Acme/p.htm" << true;
    QTest::newRow("file address kept elsewhere, one of its name here too")
        << "file://{elsewhere}/Acme/p.htm" << "{here}/Acme/p.htm" << true;
    QTest::newRow("folder moved") << "/old/place/Acme/p.htm" << "{here}/Acme/p.htm" << true;
    QTest::newRow("folder moved, WebData") << "/old/place/WebData/w.htm" << "{here}/WebData/w.htm" << true;
    QTest::newRow("file address, folder moved") << "file:///old/place/Acme/p.htm" << "{here}/Acme/p.htm" << true;
    QTest::newRow("file address naming a host") << "file://localhost{here}/Acme/p.htm" << "{here}/Acme/p.htm" << true;
    // From a Windows path only the page folder and file name count. These are looked up under
    // {here}, keeping the blank in "Q3 results.htm".
    QTest::newRow("Windows path") << "C:\\Program Files\\Quorbelix\\Acme\\Q3 results.htm" << "{here}/Acme/Q3 results.htm" << true;
    QTest::newRow("Windows path, WebData") << "d:/Quorbelix/WebData/w.htm" << "{here}/WebData/w.htm" << true;
    QTest::newRow("Windows network path") << "\\\\server\\share\\Acme\\p.htm" << "{here}/Acme/p.htm" << true;
    QTest::newRow("in the program folder's own folder") << "Acme/p.htm" << "{here}/Acme/p.htm" << true;
    QTest::newRow("web address") << "http://x.test/Acme/p.htm" << "" << true;
    QTest::newRow("secure web address") << "https://x.test/a?b=c#d" << "" << true;
    // Text with no scheme that reads as a host, with or without a port, is opened as an http
    // address.
    QTest::newRow("a host alone") << "www.example.com" << "http://www.example.com" << true;
    QTest::newRow("a host and port without a scheme") << "127.0.0.1:8080/a.htm" << "http://127.0.0.1:8080/a.htm" << true;
    // Anything else names no page: shown as one that is not there, nothing of it loaded.
    QTest::newRow("not here either") << "/old/place/Acme/gone.htm" << "" << false;
    QTest::newRow("not here either, relative") << "../../../../../../nowhere/gone.htm" << "" << false;
    // The folder has no page of that name under {here}, and ".." is no page folder. Both come back
    // unread.
    QTest::newRow("another folder's page") << "C:\\Q\\Bolt\\p.htm" << "" << false;
    QTest::newRow("a folder that is no security's") << "C:\\Q\\..\\p.htm" << "" << false;
    QTest::newRow("web address without a host") << "http:///etc/passwd" << "" << false;
    QTest::newRow("script") << "javascript:fetch('http://x.test/')" << "" << false;
    QTest::newRow("page of data") << "data:text/html,<script>fetch('http://x.test/')</script>" << "" << false;
    QTest::newRow("blank page") << "about:blank" << "" << false;
    QTest::newRow("blob") << "blob:http://x.test/1" << "" << false;
    QTest::newRow("share") << "smb://x.test/share/p.htm" << "" << false;
    QTest::newRow("file transfer") << "ftp://x.test/p.htm" << "" << false;
    QTest::newRow("source of a file") << "view-source:file:///etc/passwd" << "" << false;
    // p.htm exists under {here} but lies in no page folder, so it is not read.
    QTest::newRow("a name alone: beside the record files") << "p.htm" << "{here}/p.htm" << false;
    QTest::newRow("a file beside the program folder") << "{secret}" << "{secret}" << false;
    QTest::newRow("its file address") << "file://{secret}" << "{secret}" << false;
    QTest::newRow("its file address at localhost") << "file://localhost{secret}" << "{secret}" << false;
    QTest::newRow("its file address at 127.0.0.1") << "file://127.0.0.1{secret}" << "{secret}" << false;
    QTest::newRow("the preferences, in capitals at LOCALHOST") << "FILE://LOCALHOST{here}/pref.dat" << "{here}/pref.dat" << false;
    QTest::newRow("a relative path out of the program folder") << "../secret.txt" << "{secret}" << false;
    QTest::newRow("far out") << "../../../../../../../../../../etc/passwd" << "/etc/passwd" << false;
    QTest::newRow("the program folder") << "." << "{here}" << false;
    // The link itself, not the file it leads to.
    QTest::newRow("a link in a page folder to the file beside") << "{here}/Acme/link.htm" << "{here}/Acme/link.htm" << false;
    QTest::newRow("a moved page of that link's name") << "/old/place/Acme/link.htm" << "{here}/Acme/link.htm" << false;
    QTest::newRow("a Windows page of that link's name") << "C:\\Q\\Acme\\link.htm" << "{here}/Acme/link.htm" << false;
    QTest::newRow("a link in a page folder to the record file") << "{here}/Acme/records.htm" << "{here}/Acme/records.htm" << false;
    // A folder, even one inside a page folder or named like a page ("dir.htm"), is never read as a
    // page.
    QTest::newRow("a page folder's folder") << "{here}/Acme/sub" << "{here}/Acme/sub" << false;
    QTest::newRow("a page-named link to a page folder's file that is no page")
        << "/old/place/Acme/notes.htm" << "{here}/Acme/notes.htm" << false;
    QTest::newRow("a page-named link to a page two folders deep") << "/old/place/Acme/deep.htm" << "{here}/Acme/deep.htm" << false;
    QTest::newRow("a page-named link to a page elsewhere") << "/old/place/Acme/away.htm" << "{here}/Acme/away.htm" << false;
    QTest::newRow("a page folder's folder of a page's name") << "/old/place/Acme/dir.htm" << "{here}/Acme/dir.htm" << false;
    QTest::newRow("a link of another name to a kept page") << "/old/place/Acme/p.txt" << "{here}/Acme/p.txt" << false;
    // A page is a .htm or .html file, of a page folder: the backups and a restore's staged
    // files hold the record files.
    QTest::newRow("a page named in capitals") << "/old/place/Acme/P.HTML" << "{here}/Acme/P.HTML" << true;
    QTest::newRow("a file of a page folder that is no page") << "Hx/notes.txt" << "{here}/Hx/notes.txt" << false;
    // The backup folder, a restore's staging folder, and a page folder that is a link to the
    // backup folder are never page folders, even for .htm files.
    QTest::newRow("the backup's preferences") << "QB_BackupData/pref.dat" << "{here}/QB_BackupData/pref.dat" << false;
    QTest::newRow("the backup's preferences by a Windows path")
        << "C:\\x\\QB_BackupData\\pref.dat" << "{here}/QB_BackupData/pref.dat" << false;
    QTest::newRow("a page file in the backup folder") << "/old/place/QB_BackupData/b.htm" << "{here}/QB_BackupData/b.htm" << false;
    QTest::newRow("a page file of a restore under way") << "{here}/.QB_Staging/s.htm" << "{here}/.QB_Staging/s.htm" << false;
    QTest::newRow("a page folder that is a link to the backup folder") << "Bk/b.htm" << "{here}/Bk/b.htm" << false;
    // A missing page's address is read as a site's only when it is a relative name.
    QTest::newRow("a file address of a page not there") << "file:///old/place/Acme/gone.htm" << "" << false;
    QTest::newRow("a Windows path of a page not there") << "d:/Q/Acme/gone.htm" << "" << false;
}

// A kept page's record keeps the path it was written to. The page of that folder and name
// in today's program folder is opened: where it was kept, after the program folder moved,
// or for a record written on Windows. A web address opens as one. Any other address
// is not loaded: a local one that names no page kept there is opened unread.
void TestPageCapture::kept_pages_are_found_where_their_folder_is_now() {
    // Builds a program folder holding pages, record files, a backup folder, a staging folder and
    // links. It then asks kept_page_to_open for one stored address and checks whether it is read
    // and which address is opened.
    QFETCH(QString, stored);
    QFETCH(QString, opened);
    QFETCH(bool, read);
    CoreFixture fx;
    const QString here = fx.path("Quorbelix"), elsewhere = fx.path("elsewhere"), secret = fx.path("secret.txt");
    // Some of these files are no page (pref.dat, entries.dat, notes.txt), or lie outside a page
    // folder. Rows naming them show that existing is not enough to be read.
    for (const char* page : {"Acme/p.htm", "Acme/Q3 results.htm", "Acme/P.HTML", "WebData/w.htm", "p.htm", "pref.dat",
                             "entries.dat", "Hx/notes.txt", "QB_BackupData/pref.dat", "QB_BackupData/b.htm",
                             ".QB_Staging/s.htm"}) {
        QDir().mkpath(QFileInfo(here + "/" + page).path());
        write_file(here + "/" + page, "<body>kept</body>");
    }
    QDir().mkpath(here + "/Acme/sub");
    write_file(here + "/Acme/sub/deep.htm", "<body>two folders deep</body>");
    // A folder with a page's name, for the row "a page folder's folder of a page's name".
    QDir().mkpath(here + "/Acme/dir.htm");
    QDir().mkpath(elsewhere + "/Acme");
    write_file(elsewhere + "/Acme/p.htm", "<body>kept elsewhere</body>");
    write_file(secret, "SECRET-MARK");
    // Each link a row names: to the file beside the program folder, a record file, the backup
    // folder, a file that is no page, a page two folders deep, a page elsewhere, and a kept page
    // under a name that is no page's. Every row opening one of them expects it unread.
    QVERIFY(QFile::link(secret, here + "/Acme/link.htm"));
    QVERIFY(QFile::link(here + "/entries.dat", here + "/Acme/records.htm"));
    QVERIFY(QFile::link(here + "/QB_BackupData", here + "/Bk"));
    QVERIFY(QFile::link(here + "/Hx/notes.txt", here + "/Acme/notes.htm"));
    QVERIFY(QFile::link(here + "/Acme/sub/deep.htm", here + "/Acme/deep.htm"));
    QVERIFY(QFile::link(elsewhere + "/Acme/p.htm", here + "/Acme/away.htm"));
    QVERIFY(QFile::link(here + "/Acme/p.htm", here + "/Acme/p.txt"));
    // text is taken by value, so each replace changes the copy, which is returned. Rows write
    // places as tokens and get real paths.
    auto place = [&](QString text) { return text.replace("{here}", here).replace("{elsewhere}", elsewhere).replace("{secret}", secret); };
    stored = place(stored);
    const PageToOpen page = kept_page_to_open(stored, here);
    // On a mismatch the message shows the address returned, which tells which rule it took.
    QVERIFY2(page.read == read, qPrintable(page.address));
    QCOMPARE(page.address, opened.isEmpty() ? stored : place(opened));
}

void TestPageCapture::typed_addresses_read_as_an_address_bar_reads_them_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("address");
    QTest::newRow("a host and port") << "127.0.0.1:8080/page" << "http://127.0.0.1:8080/page";
    QTest::newRow("a host alone") << " www.example.com " << "http://www.example.com";
    QTest::newRow("a name that looks like a file") << "page.htm" << "http://page.htm";
    QTest::newRow("a host of file transfers") << "ftp.example.com/a" << "http://ftp.example.com/a";
    QTest::newRow("localhost and a port") << "localhost:8080/x" << "http://localhost:8080/x";
    QTest::newRow("localhost") << "localhost" << "http://localhost";
    QTest::newRow("an IPv6 host") << "[::1]:8080/x" << "http://[::1]:8080/x";
    QTest::newRow("an IPv6 host without brackets") << "::1" << "http://[::1]";
    QTest::newRow("a long IPv6 host without brackets") << "2001:db8::1" << "http://[2001:db8::1]";
    QTest::newRow("an IPv6 host without brackets and a path") << "2001:db8::1/x?y" << "http://[2001:db8::1]/x?y";
    // No address: "" for an invalid one.
    QTest::newRow("a query alone") << "?q=1" << "";
    QTest::newRow("a part alone") << "#top" << "";
    QTest::newRow("a user without a host") << "user@" << "";
    QTest::newRow("a web scheme without a host") << "https:///a" << "";
    QTest::newRow("a web address") << "https://x.test/a?b=c#d" << "https://x.test/a?b=c#d";
    QTest::newRow("a file address") << "file:///home/u/p.htm" << "file:///home/u/p.htm";
    QTest::newRow("a path") << "/home/u/p.htm" << "file:///home/u/p.htm";
    QTest::newRow("another scheme") << "smb://x.test/s" << "smb://x.test/s";
    QTest::newRow("a blank page") << "about:blank" << "about:blank";
}

// Text without a scheme is a site's, never a file of the program folder.
void TestPageCapture::typed_addresses_read_as_an_address_bar_reads_them() {
    QFETCH(QString, typed);
    QFETCH(QString, address);
    const QUrl url = typed_address(typed);
    // An invalid address is compared as "", so the rows need not spell out what it holds.
    QCOMPARE(url.isValid() ? url.toString() : QString(), address);
}

// Each name holds "..", "/" or "\", so each could name a file beside or outside the folder.
// "sub/page" is refused even though sub exists.
void TestPageCapture::reference_names_that_leave_the_folder_are_refused_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("two folders up") << "../../escape";
    QTest::newRow("a folder below") << "sub/page";
    QTest::newRow("a leading slash") << "/escape";
    QTest::newRow("a backslash") << "..\\escape";
}

// Refused before anything is fetched or written, as a capture that could not write its page.
void TestPageCapture::reference_names_that_leave_the_folder_are_refused() {
    QFETCH(QString, name);
    CaptureFixture f;
    // Two folders down in the test's own folder, so a name that escapes stays inside it.
    f.folder = f.fx.path("pages/WebData/");
    QDir().mkpath(f.folder + "sub");
    ScriptedDocument doc;
    doc.sources = {"http://a.test/logo.gif"};
    f.fx.http.by_url.insert("http://a.test/logo.gif", gif("logo"));
    // The name is checked before any fetch: the result is page_not_written and the one box quotes
    // the name with ".htm".
    QCOMPARE(f.run(doc, name), PageCapture::Result::page_not_written);
    QCOMPARE(f.fx.messages.box_texts(),
             QStringList{"Error: Unable to save Web Page:" + f.folder + name +
                         ".htm. Error: The reference name is not a file name in the page folder."});
    // Nothing was fetched, nothing was written in the folder or in sub, and nothing landed one or
    // two folders up, where "../escape" and "../../escape" would lead.
    QVERIFY(f.fx.http.requests.isEmpty());
    QVERIFY(f.files().isEmpty());
    QVERIFY(QDir(f.folder + "sub").isEmpty());
    QVERIFY(!QFile::exists(f.fx.path("escape.htm")));
    QVERIFY(!QFile::exists(f.fx.path("pages/escape.htm")));
}

// QTEST_MAIN supplies main, builds the application and runs every private slot in the order
// declared, each _data slot before its test.
QTEST_MAIN(TestPageCapture)
#include "tst_page_capture.moc"

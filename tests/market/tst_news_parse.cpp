// Headline feeds read into the 35-slot record: tags, entities and their order, the
// date in front of the description, items that lack parts, bad bytes and big feeds.
#include "core/market_fetch.h"
#include "market/news_parse.h"
#include "support/fakes.h"
#include "support/growth.h"
#include "support/process_memory.h"

#include <QFile>
#include <QtTest>

using namespace qb;
using namespace qb::test;

namespace {

// Reads a fixture from the fixtures folder, with the path prefixed by the QB_SOURCE_DIR string
// macro. A file that cannot be opened gives an empty array, so a missing fixture shows up later as
// a feed with no items rather than as an error here.
QByteArray fixture(const char* name) {
    QFile f(QStringLiteral(QB_SOURCE_DIR "/tests/market/fixtures/") + QString::fromLatin1(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The feed as the news reader gets it: through the core's fetch and its decoding.
QString fetched(const QByteArray& body) {
    // The body is queued as the fake's reply before get_stock_news runs, so the text the tests
    // parse has been through the same fetch and decoding the application uses.
    FakeHttp http;
    http.replies.enqueue(body);
    return get_stock_news(&http, QStringLiteral("IBM"));
}

// A reply of about size bytes: head, then unit(i) for i = 0, 1, ... as long as it fits, then tail.
QByteArray reply_of(qsizetype size, const QByteArray& head, const std::function<QByteArray(int)>& unit,
                    const QByteArray& tail) {
    QByteArray b = head;
    // i numbers the units so each call can give a different one; the hostile rows use this to make
    // every made-up name distinct.
    for (int i = 0;; ++i) {
        const QByteArray u = unit(i);
        // The check counts the tail, so only whole units are added and the tail always fits.
        // Example: size 20, head and tail of 5 bytes each, and units of 4 bytes give two units (5
        // + 8 + 5 = 18), since a third would reach 22. If head and tail alone pass size, no unit
        // is added.
        if (b.size() + u.size() + tail.size() > size) break;
        b += u;
    }
    return b + tail;
}

// Items are numbered from 1, each with title T<n>, a link and description d<n>; zero items leaves
// only the channel wrapper. title_tag renames just the title element, so a test can use upper-case
// tags.
QString feed_of(int items, const QString& title_tag = QStringLiteral("title")) {
    QString feed = QStringLiteral("<rss><channel>");
    // .arg(i) fills %1 first because QString::arg replaces the lowest-numbered placeholder, and
    // the second arg then fills both %2 tags with the tag name.
    for (int i = 1; i <= items; ++i)
        feed += QStringLiteral("<item><%2>T%1</%2><link>http://x/%1</link><description>d%1</description></item>")
                    .arg(i)
                    .arg(title_tag);
    return feed + QStringLiteral("</channel></rss>");
}

} // namespace

// Each slot that has a matching _data slot gets a table of rows; QtTest runs it once per row, and
// QFETCH reads that row's columns.
class TestNewsParse : public QObject {
    Q_OBJECT

private slots:
    void tag_search_data();
    void tag_search();
    void entities_data();
    void entities();
    void html4_named_references();
    void links_data();
    void links();
    void descriptions_as_text_data();
    void descriptions_as_text();
    void date_text_data();
    void date_text();
    void real_feed_utf8();
    void latin1_bytes();
    void feed_as_served();
    void unclosed_last_item();
    void items_that_lack_parts();
    void fifty_items_keep_the_first_35();
    void items_with_attributes();
    void no_items();
    void five_megabytes();
    void hostile_replies_cost_what_plain_text_costs_data();
    void hostile_replies_cost_what_plain_text_costs();
    void reading_takes_little_memory_data();
    void reading_takes_little_memory();
};

// xml_find_text_from_tag returns the raw text between an opening tag found at or after start and
// the closing tag after it. Tag names match in any letter case, the text is not trimmed, and an
// opening tag with attributes is no match. With no closing tag after the opening one, the result
// is empty.
void TestNewsParse::tag_search_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("start");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain") << "<a><title>Hi</title></a>" << 0 << "Hi";
    QTest::newRow("upper-case tags") << "<TITLE>Hi</Title>" << 0 << "Hi";
    QTest::newRow("not trimmed") << "<title>  Hi </title>" << 0 << "  Hi ";
    QTest::newRow("empty element") << "<title></title>" << 0 << "";
    QTest::newRow("no closing tag") << "<title>Hi" << 0 << "";
    QTest::newRow("closing before opening") << "</title><title>Hi" << 0 << "";
    QTest::newRow("attributes are not found") << "<title lang=\"en\">Hi</title>" << 0 << "";
    // Starting at 5 passes over the first opening tag at 0, so the search finds the second one at
    // 16 and returns its text.
    QTest::newRow("from start on") << "<title>A</title><title>B</title>" << 5 << "B";
}

void TestNewsParse::tag_search() {
    QFETCH(QString, text);
    QFETCH(int, start);
    QFETCH(QString, expected);
    QCOMPARE(xml_find_text_from_tag(QStringLiteral("title"), text, start), expected);
}

// A title is read by the entity table, then by the other references; a description is HTML
// escaped for the feed: decoded once as the feed's text, then, once its markup is text, as HTML.
void TestNewsParse::entities_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("description");
    // For rows where title and description agree, the description is the title's text with its
    // white space collapsed as QString::simplified does, which also turns a no-break space into a
    // blank.
    const auto both = [](const char* row, const QString& text, const QString& shown) {
        QTest::newRow(row) << text << shown << shown.simplified();
    };
    both("quotes become apostrophes", "AT&amp;T &quot;up&quot;", "AT&T 'up'");
    both("apos", "it&apos;s", "it's");
    both("letter case ignored", "A &AMP; B &Lt; C &GT;", "A & B < C >");
    both("double-escaped quote", "&amp;quot;", "'");
    // Decoded once: what an entity gives is not read as an entity again.
    QTest::newRow("escaped apos is decoded once") << "&amp;apos;" << "&apos;" << "'";
    QTest::newRow("escaped ampersand is decoded once") << "&amp;amp;" << "&amp;" << "&";
    QTest::newRow("AT&T escaped for HTML, then for the feed") << "AT&amp;amp;T" << "AT&amp;T" << "AT&T";
    // Twice for a description, and no more: the feed means "&lt;", as text.
    QTest::newRow("an escaped reference escaped again") << "&amp;amp;lt;" << "&amp;lt;" << "&lt;";
    QTest::newRow("a reference's ampersand is not read again") << "&#38;apos; &#x26;amp;" << "&apos; &amp;" << "' &";
    // Decimal and hex references, with either case of x, give their character; the leading zero in
    // the decimal one is accepted.
    both("numeric references", "&#039;s &#8217;, &#x2019; &#X2019;", QString::fromUtf8("'s ’, ’ ’"));
    both("the Windows code page's punctuation by number", "&#147;up&#148; &#150;", QString::fromUtf8("“up” –"));
    // A code point above U+FFFF becomes a surrogate pair in the QString, matching the four-byte
    // UTF-8 of the expected text.
    both("beyond the first plane", "&#x1F4C8;", QString::fromUtf8("\xF0\x9F\x93\x88"));
    // Each of these stays literal: zero, a lone surrogate, a value past U+10FFFF, a missing
    // semicolon, no digits at all, and more digits than any code point needs.
    both("references naming no character stay", "&#0; &#xD800; &#1114112; &#39 &#; &#x; &#99999999999;",
         "&#0; &#xD800; &#1114112; &#39 &#; &#x; &#99999999999;");
    // After the entities, as "&amp;lt;" ends as "<".
    both("escaped reference", "&amp;#8217;", QString::fromUtf8("’"));
    // Title and description differ here only in the no-break space: the title keeps it and the
    // description shows a blank.
    QTest::newRow("HTML's named references")
        << "Caf&eacute;&nbsp;&rsquo;s &hellip; &euro;5 &Eacute;&copy;&frac12;&mdash;&laquo;&raquo;"
        << QString::fromUtf8("Café\u00a0’s … €5 É©½—«»") << QString::fromUtf8("Café ’s … €5 É©½—«»");
    both("a named reference escaped for the feed", "Caf&amp;eacute;", QString::fromUtf8("Café"));
    both("the one name beyond HTML 4's that Qt's reader knows", "100&percnt;", "100%");
    both("names of later HTML stay", "&hyphen; &check; &starf; &NewLine; &Tab;", "&hyphen; &check; &starf; &NewLine; &Tab;");
    // Qt's letter case folds the long s to 's'; a reference's name is of ASCII letters only.
    QTest::newRow("the long s") << QString::fromUtf8("&apo\u017F; &AMP;apo\u017F;") << QString::fromUtf8("' &apo\u017F;")
                                << QString::fromUtf8("&apo\u017F; &apo\u017F;");
    both("names not known, in the wrong case, too long or without their semicolon stay",
         "&bogus; &EACUTE; &eacute &amp AT&T &aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa; &;",
         "&bogus; &EACUTE; &eacute &amp AT&T &aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa; &;");
    // C1 controls come from Windows text taken for Latin-1, as &#146; does.
    both("C1 controls as the Windows code page", QString::fromUtf8("It\xc2\x92s \xc2\x93up\xc2\x94 \xc2\x80""5 \xc2\x85"),
         QString::fromUtf8("It’s “up” €5 …"));
    // The CDATA wrapper is removed, yet the reference inside it is still decoded, in title and
    // description alike.
    both("CDATA unwrapped", "<![CDATA[Tom & Jerry's &amp; co]]>", "Tom & Jerry's & co");
    // A CDATA opener with no end is dropped and the text after it kept.
    both("CDATA among text", "a <![CDATA[b]]> c <![CDATA[d", "a b c d");
}

void TestNewsParse::entities() {
    QFETCH(QString, text);
    QFETCH(QString, title);
    QFETCH(QString, description);
    NewsParseState st;
    // The item has no pubDate, so the description's date prefix is empty. Every description starts
    // with the date in parentheses and a blank, here "() ".
    QVERIFY(parse_news(st, "<item><title>" + text + "</title><description>" + text + "</description></item>", "IBM"));
    QCOMPARE(st.news_record.items[0].title, title);
    QCOMPARE(st.news_record.items[0].description, "() " + description);
}

// Every named reference of HTML 4 gives its character, in a headline and in a description,
// whichever table decodes them. (Generated from Python's html.entities.name2codepoint.)
void TestNewsParse::html4_named_references() {
    // One row per named reference with its code point. char32_t can hold a code point of any
    // plane, though every code here fits in 16 bits.
    static const struct {
        const char* name;
        char32_t code;
    } html4[] = {
    {"quot", 0x0022}, {"amp", 0x0026}, {"lt", 0x003C}, {"gt", 0x003E}, {"nbsp", 0x00A0}, {"iexcl", 0x00A1},
    {"cent", 0x00A2}, {"pound", 0x00A3}, {"curren", 0x00A4}, {"yen", 0x00A5}, {"brvbar", 0x00A6}, {"sect", 0x00A7},
    {"uml", 0x00A8}, {"copy", 0x00A9}, {"ordf", 0x00AA}, {"laquo", 0x00AB}, {"not", 0x00AC}, {"shy", 0x00AD},
    {"reg", 0x00AE}, {"macr", 0x00AF}, {"deg", 0x00B0}, {"plusmn", 0x00B1}, {"sup2", 0x00B2}, {"sup3", 0x00B3},
    {"acute", 0x00B4}, {"micro", 0x00B5}, {"para", 0x00B6}, {"middot", 0x00B7}, {"cedil", 0x00B8},
    {"sup1", 0x00B9}, {"ordm", 0x00BA}, {"raquo", 0x00BB}, {"frac14", 0x00BC}, {"frac12", 0x00BD},
    {"frac34", 0x00BE}, {"iquest", 0x00BF}, {"Agrave", 0x00C0}, {"Aacute", 0x00C1}, {"Acirc", 0x00C2},
    {"Atilde", 0x00C3}, {"Auml", 0x00C4}, {"Aring", 0x00C5}, {"AElig", 0x00C6}, {"Ccedil", 0x00C7},
    {"Egrave", 0x00C8}, {"Eacute", 0x00C9}, {"Ecirc", 0x00CA}, {"Euml", 0x00CB}, {"Igrave", 0x00CC},
    {"Iacute", 0x00CD}, {"Icirc", 0x00CE}, {"Iuml", 0x00CF}, {"ETH", 0x00D0}, {"Ntilde", 0x00D1},
    {"Ograve", 0x00D2}, {"Oacute", 0x00D3}, {"Ocirc", 0x00D4}, {"Otilde", 0x00D5}, {"Ouml", 0x00D6},
    {"times", 0x00D7}, {"Oslash", 0x00D8}, {"Ugrave", 0x00D9}, {"Uacute", 0x00DA}, {"Ucirc", 0x00DB},
    {"Uuml", 0x00DC}, {"Yacute", 0x00DD}, {"THORN", 0x00DE}, {"szlig", 0x00DF}, {"agrave", 0x00E0},
    {"aacute", 0x00E1}, {"acirc", 0x00E2}, {"atilde", 0x00E3}, {"auml", 0x00E4}, {"aring", 0x00E5},
    {"aelig", 0x00E6}, {"ccedil", 0x00E7}, {"egrave", 0x00E8}, {"eacute", 0x00E9}, {"ecirc", 0x00EA},
    {"euml", 0x00EB}, {"igrave", 0x00EC}, {"iacute", 0x00ED}, {"icirc", 0x00EE}, {"iuml", 0x00EF}, {"eth", 0x00F0},
    {"ntilde", 0x00F1}, {"ograve", 0x00F2}, {"oacute", 0x00F3}, {"ocirc", 0x00F4}, {"otilde", 0x00F5},
    {"ouml", 0x00F6}, {"divide", 0x00F7}, {"oslash", 0x00F8}, {"ugrave", 0x00F9}, {"uacute", 0x00FA},
    {"ucirc", 0x00FB}, {"uuml", 0x00FC}, {"yacute", 0x00FD}, {"thorn", 0x00FE}, {"yuml", 0x00FF},
    {"OElig", 0x0152}, {"oelig", 0x0153}, {"Scaron", 0x0160}, {"scaron", 0x0161}, {"Yuml", 0x0178},
    {"fnof", 0x0192}, {"circ", 0x02C6}, {"tilde", 0x02DC}, {"Alpha", 0x0391}, {"Beta", 0x0392}, {"Gamma", 0x0393},
    {"Delta", 0x0394}, {"Epsilon", 0x0395}, {"Zeta", 0x0396}, {"Eta", 0x0397}, {"Theta", 0x0398}, {"Iota", 0x0399},
    {"Kappa", 0x039A}, {"Lambda", 0x039B}, {"Mu", 0x039C}, {"Nu", 0x039D}, {"Xi", 0x039E}, {"Omicron", 0x039F},
    {"Pi", 0x03A0}, {"Rho", 0x03A1}, {"Sigma", 0x03A3}, {"Tau", 0x03A4}, {"Upsilon", 0x03A5}, {"Phi", 0x03A6},
    {"Chi", 0x03A7}, {"Psi", 0x03A8}, {"Omega", 0x03A9}, {"alpha", 0x03B1}, {"beta", 0x03B2}, {"gamma", 0x03B3},
    {"delta", 0x03B4}, {"epsilon", 0x03B5}, {"zeta", 0x03B6}, {"eta", 0x03B7}, {"theta", 0x03B8}, {"iota", 0x03B9},
    {"kappa", 0x03BA}, {"lambda", 0x03BB}, {"mu", 0x03BC}, {"nu", 0x03BD}, {"xi", 0x03BE}, {"omicron", 0x03BF},
    {"pi", 0x03C0}, {"rho", 0x03C1}, {"sigmaf", 0x03C2}, {"sigma", 0x03C3}, {"tau", 0x03C4}, {"upsilon", 0x03C5},
    {"phi", 0x03C6}, {"chi", 0x03C7}, {"psi", 0x03C8}, {"omega", 0x03C9}, {"thetasym", 0x03D1}, {"upsih", 0x03D2},
    {"piv", 0x03D6}, {"ensp", 0x2002}, {"emsp", 0x2003}, {"thinsp", 0x2009}, {"zwnj", 0x200C}, {"zwj", 0x200D},
    {"lrm", 0x200E}, {"rlm", 0x200F}, {"ndash", 0x2013}, {"mdash", 0x2014}, {"lsquo", 0x2018}, {"rsquo", 0x2019},
    {"sbquo", 0x201A}, {"ldquo", 0x201C}, {"rdquo", 0x201D}, {"bdquo", 0x201E}, {"dagger", 0x2020},
    {"Dagger", 0x2021}, {"bull", 0x2022}, {"hellip", 0x2026}, {"permil", 0x2030}, {"prime", 0x2032},
    {"Prime", 0x2033}, {"lsaquo", 0x2039}, {"rsaquo", 0x203A}, {"oline", 0x203E}, {"frasl", 0x2044},
    {"euro", 0x20AC}, {"image", 0x2111}, {"weierp", 0x2118}, {"real", 0x211C}, {"trade", 0x2122},
    {"alefsym", 0x2135}, {"larr", 0x2190}, {"uarr", 0x2191}, {"rarr", 0x2192}, {"darr", 0x2193}, {"harr", 0x2194},
    {"crarr", 0x21B5}, {"lArr", 0x21D0}, {"uArr", 0x21D1}, {"rArr", 0x21D2}, {"dArr", 0x21D3}, {"hArr", 0x21D4},
    {"forall", 0x2200}, {"part", 0x2202}, {"exist", 0x2203}, {"empty", 0x2205}, {"nabla", 0x2207},
    {"isin", 0x2208}, {"notin", 0x2209}, {"ni", 0x220B}, {"prod", 0x220F}, {"sum", 0x2211}, {"minus", 0x2212},
    {"lowast", 0x2217}, {"radic", 0x221A}, {"prop", 0x221D}, {"infin", 0x221E}, {"ang", 0x2220}, {"and", 0x2227},
    {"or", 0x2228}, {"cap", 0x2229}, {"cup", 0x222A}, {"int", 0x222B}, {"there4", 0x2234}, {"sim", 0x223C},
    {"cong", 0x2245}, {"asymp", 0x2248}, {"ne", 0x2260}, {"equiv", 0x2261}, {"le", 0x2264}, {"ge", 0x2265},
    {"sub", 0x2282}, {"sup", 0x2283}, {"nsub", 0x2284}, {"sube", 0x2286}, {"supe", 0x2287}, {"oplus", 0x2295},
    {"otimes", 0x2297}, {"perp", 0x22A5}, {"sdot", 0x22C5}, {"lceil", 0x2308}, {"rceil", 0x2309},
    {"lfloor", 0x230A}, {"rfloor", 0x230B}, {"lang", 0x2329}, {"rang", 0x232A}, {"loz", 0x25CA},
    {"spades", 0x2660}, {"clubs", 0x2663}, {"hearts", 0x2665}, {"diams", 0x2666}
    };
    // The count ties the table to 252 names, so a row lost or added fails here instead of quietly
    // shrinking the check.
    QCOMPARE(std::size(html4), size_t(252));
    // Each between bars, so that a blank one stays apart; a description's white space runs
    // become one blank as any description's do.
    QString text = QStringLiteral("[|");
    for (const auto& r : html4) text += u'&' + QLatin1String(r.name) + QStringLiteral(";|");
    text += u']';
    NewsParseState st;
    QVERIFY(parse_news(st, "<item><title>" + text + "</title><description>" + text + "</description></item>", "IBM"));
    const QStringList titles = st.news_record.items[0].title.split(u'|');
    const QStringList descriptions = st.news_record.items[0].description.split(u'|');
    QCOMPARE(titles.size(), std::size(html4) + 2);
    QCOMPARE(descriptions.size(), std::size(html4) + 2);
    QStringList wrong;
    for (size_t i = 0; i < std::size(html4); ++i) {
        // Headlines show a double quote as an apostrophe.
        const QString expected = html4[i].code == u'"' ? QStringLiteral("'") : QString::fromUcs4(&html4[i].code, 1);
        // Characters that QChar::isSpace accepts, such as nbsp, ensp, emsp and thinsp, become one
        // blank in a description, and the bars around them keep that blank from being trimmed.
        // Zero-width joiners and direction marks are not spaces and must come through as they are.
        const QString in_description = expected.front().isSpace() ? QStringLiteral(" ") : expected;
        const QString& title = titles[qsizetype(i) + 1];
        const QString& description = descriptions[qsizetype(i) + 1];
        // Shows a string as code points for the failure message, for example "é" as "U+00E9".
        // Padding to four hex digits and upper case keep every entry in one form.
        const auto code_points = [](const QString& s) {
            QStringList u;
            for (char32_t c : s.toUcs4()) u << QStringLiteral("U+%1").arg(uint(c), 4, 16, QLatin1Char('0')).toUpper();
            return u.join(u' ');
        };
        // Every mismatch is gathered and logged before the single comparison, so one failing run
        // lists all wrong names instead of stopping at the first.
        if (title != expected || description != in_description)
            wrong << QStringLiteral("&%1; gives %2 in a title, %3 in a description, not %4")
                         .arg(QLatin1String(html4[i].name), code_points(title), code_points(description),
                              code_points(expected));
    }
    for (const QString& w : std::as_const(wrong)) qWarning().noquote() << w;
    QCOMPARE(wrong.size(), 0);
}

// An article's address as the feed means it, before it is opened or kept.
void TestNewsParse::links_data() {
    // The expected address is the link with the feed's references decoded one level and the white
    // space around it trimmed.
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("address");
    QTest::newRow("as it stands") << "http://x.example/a?b=1" << "http://x.example/a?b=1";
    QTest::newRow("escaped ampersand") << "http://x.example/a?b=1&amp;c=2" << "http://x.example/a?b=1&c=2";
    // "&amp;amp;" gives "&amp;" and "&amp;lt;" gives "&lt;": one level only, unlike a description.
    QTest::newRow("decoded once") << "http://x.example/a?b=&amp;amp;&amp;lt;" << "http://x.example/a?b=&amp;&lt;";
    QTest::newRow("numeric references") << "http://x.example/a?b=1&#38;c=2&#x26;d=%20" << "http://x.example/a?b=1&c=2&d=%20";
    QTest::newRow("a double quote stays one") << "http://x.example/a?q=&quot;x&quot;" << "http://x.example/a?q=\"x\"";
    // An ampersand not followed by a known name and a semicolon, as in "&c=2" or "&lt=3", is left
    // alone.
    QTest::newRow("bare ampersands stay") << "http://x.example/a?b=1&c=2&lt=3" << "http://x.example/a?b=1&c=2&lt=3";
    QTest::newRow("CDATA") << "<![CDATA[http://x.example/a?b=1&c=2]]>" << "http://x.example/a?b=1&c=2";
    // Carriage returns, line feeds, tabs and blanks around the address are all trimmed.
    QTest::newRow("blanks and line ends around") << "\r\n   http://x.example/a \t\r\n" << "http://x.example/a";
    // Line ends outside the CDATA and blanks inside it are both trimmed, and the reference inside
    // it is still decoded.
    QTest::newRow("CDATA among line ends") << "\n  <![CDATA[ http://x.example/a?b=1&amp;c ]]>\n"
                                           << "http://x.example/a?b=1&c";
    QTest::newRow("blanks only") << " \r\n " << "";
}

void TestNewsParse::links() {
    QFETCH(QString, link);
    QFETCH(QString, address);
    NewsParseState st;
    // The item has only a title and a link, so the link is the one field under test.
    QVERIFY(parse_news(st, "<item><title>t</title><link>" + link + "</link></item>", "IBM"));
    QCOMPARE(st.news_record.items[0].link, address);
}

// Descriptions are markup as often as text: the reader shows their words.
void TestNewsParse::descriptions_as_text_data() {
    // The three columns hold the raw element text, what a title shows for it, and the words a
    // description shows once its markup is removed.
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("title");  // the same text as a title: tags kept
    QTest::addColumn<QString>("shown");
    // After one decoding the description is an img tag followed by words; the tag is dropped and
    // its quotes never reach the text. The title decodes the same once but keeps the tag, with its
    // double quotes turned into apostrophes.
    QTest::newRow("entity-escaped picture")
        << "&lt;img src=&quot;http://x.example/a.jpg&quot; width=&quot;1&quot;/&gt;Shares rose."
        << "<img src='http://x.example/a.jpg' width='1'/>Shares rose." << "Shares rose.";
    QTest::newRow("HTML in CDATA") << "<![CDATA[<p>IBM&#8217;s   caf\u00e9\r\n unit <b>grew</b></p><br/>More]]>"
                                   << QString::fromUtf8("<p>IBM’s   café\r\n unit <b>grew</b></p><br/>More")
                                   << QString::fromUtf8("IBM’s café unit grew More");
    // Escaped twice, the tags are the description's text.
    QTest::newRow("double-escaped tags") << "&amp;lt;b&amp;gt;bold&amp;lt;/b&amp;gt; text" << "<b>bold</b> text"
                                         << "<b>bold</b> text";
    // The markup is removed first; what is escaped in it is text.
    QTest::newRow("escaped text in CDATA") << "<![CDATA[<p>if a &lt;b&gt; c</p>]]>" << "<p>if a <b> c</p>" << "if a <b> c";
    QTest::newRow("escaped text among tags") << "<code>&lt;br /></code>" << "<code><br /></code>" << "<br />";
    QTest::newRow("escaped text in escaped HTML") << "&lt;p&gt;if a &amp;lt;b&amp;gt; c&lt;/p&gt;" << "<p>if a <b> c</p>"
                                                  << "if a <b> c";
    QTest::newRow("a reference written as text among tags") << "<p>a &amp;lt;b&amp;gt; c</p>" << "<p>a <b> c</p>"
                                                            << "a &lt;b&gt; c";
    QTest::newRow("named references in escaped HTML")
        << "&lt;p&gt;Caf&amp;eacute; &amp;amp; AT&amp;amp;T&amp;nbsp;&amp;rsquo;s&lt;/p&gt;"
        << QString::fromUtf8("<p>Café &amp; AT&amp;T ’s</p>") << QString::fromUtf8("Café & AT&T ’s");
    QTest::newRow("named references among tags") << "<p>Caf&eacute; &quot;hold&quot;&hellip;</p>"
                                                 << QString::fromUtf8("<p>Café 'hold'…</p>")
                                                 << QString::fromUtf8("Café 'hold'…");
    // Block tags such as br and p separate words with a blank, while the inline b joins "in" and
    // "line" into one word.
    QTest::newRow("tags part words, inline ones do not") << "one<br>two</p><p>three in<b>line</b>"
                                                         << "one<br>two</p><p>three in<b>line</b>"
                                                         << "one two three inline";
    // The comment ends at "-->", not at the first ">", so "a > b" inside it is dropped with the
    // rest.
    QTest::newRow("comment") << "a&lt;!-- a > b --&gt;b" << "a<!-- a > b -->b" << "a b";
    QTest::newRow("lone signs stay") << "3 &lt; 5 and 6 &gt; 2, x &lt;" << "3 < 5 and 6 > 2, x <" << "3 < 5 and 6 > 2, x <";
    // Everything from the unclosed "<" to the end is dropped, and the blank before it is trimmed,
    // leaving "a".
    QTest::newRow("tag never closed") << "a &lt;b class=x" << "a <b class=x" << "a";
    QTest::newRow("signs that open no markup") << "&lt;!'" << "<!'" << "<!'";
    QTest::newRow("signs that open no markup, as they stand") << "<!' <? <!- x" << "<!' <? <!- x" << "<!' <? <!- x";
    // The declaration, the instruction and the comment are each removed and leave a blank; the
    // last comment has no end and takes the rest of the text.
    QTest::newRow("a declaration and an instruction") << "a&lt;!DOCTYPE html&gt;b&lt;?xml v=1?&gt;c&lt;!--x"
                                                      << "a<!DOCTYPE html>b<?xml v=1?>c<!--x" << "a b c";
    // The two no-break spaces from references count as white space in a description and join the
    // run into one blank; the title keeps every character.
    QTest::newRow("white space runs") << "  a \t\r\n b&#160;&#160;c  " << QString::fromUtf8("  a \t\r\n b\u00a0\u00a0c  ")
                                      << "a b c";
}

void TestNewsParse::descriptions_as_text() {
    QFETCH(QString, description);
    QFETCH(QString, title);
    QFETCH(QString, shown);
    NewsParseState st;
    // The same text goes into title and description. The one-part date comes through
    // news_date_text unchanged, so the prefix is known in advance.
    QVERIFY(parse_news(st, "<item><title>" + description + "</title><description>" + description +
                               "</description><pubDate>2005-08-18</pubDate></item>",
                       "IBM"));
    QCOMPARE(st.news_record.items[0].title, title);
    QCOMPARE(st.news_record.items[0].description, "(2005-08-18) " + shown);
}

void TestNewsParse::date_text_data() {
    // These rows pin news_date_text. A full feed date becomes weekday, month, day and year, with
    // time and zone dropped, and a month-first text has its second and third words swapped the
    // same way, with commas added. A day the month lacks keeps the whole text, the one-part,
    // three-part and empty texts come back as given, and text that is not a date is only trimmed.
    QTest::addColumn<QString>("pubDate");
    QTest::addColumn<QString>("expected");
    QTest::newRow("feed date") << "Thu, 18 Aug 2005 16:30:00 GMT" << "Thu, Aug 18, 2005";
    QTest::newRow("one part only") << "2005-08-18" << "2005-08-18";
    QTest::newRow("month first") << "Thu Aug 18 2005" << "Thu, 18 Aug, 2005";
    QTest::newRow("no such day") << "Thu, 31 Feb 2005 10:00 GMT" << "Thu, 31 Feb 2005 10:00 GMT";
    QTest::newRow("three parts") << "18 Aug 2005" << "18 Aug 2005";
    QTest::newRow("trimmed when not a date") << "  soon, very soon  " << "soon, very soon";
    QTest::newRow("empty") << "" << "";
}

void TestNewsParse::date_text() {
    QFETCH(QString, pubDate);
    QFETCH(QString, expected);
    // The function is checked on its own, then through parse_news: the description carries its
    // result in parentheses, while pubDate keeps the raw feed text.
    QCOMPARE(news_date_text(pubDate), expected);
    NewsParseState st;
    QVERIFY(parse_news(st, "<item><title>t</title><description>body</description><pubDate>" + pubDate +
                               "</pubDate></item>",
                       "IBM"));
    QCOMPARE(st.news_record.items[0].description, "(" + expected + ") body");
    QCOMPARE(st.news_record.items[0].pubDate, pubDate);
}

void TestNewsParse::real_feed_utf8() {
    NewsParseState st;
    // The symbol argument has blanks around it, and the record's symbol comes back trimmed.
    QVERIFY(parse_news(st, fetched(fixture("feed_utf8.xml")), "  ibm "));
    const NewsRecord& r = st.news_record;
    QCOMPARE(r.symbol, "ibm");
    // Five items; the untitled third gives its slot to the fourth but still counts.
    QCOMPARE(r.item_count, int16_t(5));
    QCOMPARE(st.filled_slots(), 4);
    QCOMPARE(r.items[0].title, "AT&T 'up' on IBM deal");
    // Escaped twice, "&amp;lt;sic&amp;gt;" is text.
    QCOMPARE(r.items[0].description, "(Thu, Aug 18, 2005) Shares of AT&T rose 3% <sic>");
    QCOMPARE(r.items[0].link, "http://news.example.com/a1");
    QCOMPARE(r.items[1].title, QString::fromUtf8("Café owners cheer — “record” quarter"));
    QCOMPARE(r.items[1].description, QString::fromUtf8("(2005-08-18) IBM’s café unit grew 12%"));
    QCOMPARE(r.items[2].title, "No link, no date");
    QCOMPARE(r.items[2].link, "");
    QCOMPARE(r.items[2].description, "() Nothing else is known");
    QCOMPARE(r.items[3].link, "file:///etc/passwd");
    // With four slots filled, the fifth slot is left empty.
    QCOMPARE(r.items[4].title, "");
    // saved is zero in every slot after a parse, including slots no item reached.
    for (const NewsItem& i : r.items) QCOMPARE(i.saved, int16_t(0));
}

void TestNewsParse::latin1_bytes() {
    NewsParseState st;
    QVERIFY(parse_news(st, fetched(fixture("feed_latin1.xml")), "GLE"));
    // The fixture's accented letters come back as the right characters after fetched's decoding.
    QCOMPARE(st.news_record.items[0].title, QString::fromUtf8("Société Générale résultats"));
    QCOMPARE(st.news_record.items[0].description, QString::fromUtf8("(Mon, Aug 15, 2005) Le chiffre d'affaires progresse de 5 %"));
}

// CDATA, numeric references, escaped markup and items with attributes, as a service sends them.
void TestNewsParse::feed_as_served() {
    NewsParseState st;
    QVERIFY(parse_news(st, fetched(fixture("feed_served.xml")), "SW"));
    const NewsRecord& r = st.news_record;
    QCOMPARE(r.item_count, int16_t(3));
    QCOMPARE(r.items[0].title, QString::fromUtf8("Southwind Paper’s quarter beats estimates"));
    QCOMPARE(r.items[0].description, "(Thu, Mar 12, 2026) Shares of the packaging maker rose 4% in early trading after "
                                     "it reported a record margin.");
    QCOMPARE(r.items[0].link, "http://news.example.com/sw/1");
    QCOMPARE(r.items[1].title, QString::fromUtf8("Analyst's view: “hold” on SW"));
    QCOMPARE(r.items[1].description,
             QString::fromUtf8("(Wed, Mar 11, 2026) Why one analyst says hold — margins, debt and the dividend."));
    // A title decodes one level only, so a reference escaped once more in the feed's title still
    // shows as "&amp;".
    QCOMPARE(r.items[2].title, "Mill closure: AT&T &amp; others named in filing");
    QCOMPARE(r.items[2].description, QString::fromUtf8("(Tue, Mar 10, 2026) Café owners 'cheer' the news…"));
}

void TestNewsParse::unclosed_last_item() {
    NewsParseState st;
    QVERIFY(parse_news(st, fetched(fixture("feed_unclosed.xml")), "IBM"));
    QCOMPARE(st.news_record.items[0].title, "First");
    // The cut item has no closing tag: it is read as an empty item.
    QCOMPARE(st.news_record.item_count, int16_t(2));
    QCOMPARE(st.news_record.items[1].title, "");
    // The empty item leaves "() " in its slot: an empty date prefix and no text.
    QCOMPARE(st.news_record.items[1].description, "() ");
}

void TestNewsParse::items_that_lack_parts() {
    NewsParseState one;
    // A lone empty item still counts, and it fills slot 0 with an empty title and a bare "() "
    // prefix.
    QVERIFY(parse_news(one, "<item></item>", "X"));
    QCOMPARE(one.news_record.item_count, int16_t(1));
    QCOMPARE(one.news_record.items[0].title, "");
    QCOMPARE(one.news_record.items[0].description, "() ");

    // An untitled item's slot goes to the next item; every item still counts.
    NewsParseState st;
    // Trace: the empty first item is not kept, and B takes slot 0. The third item has only a link
    // and no title, so D takes slot 1 after it. D's link is empty, which shows the third item's
    // link does not carry over. Four items are counted and two slots filled.
    QVERIFY(parse_news(st, "<item></item><item><title>B</title></item><item><link>l</link></item><item><title>D</title></item>",
                       "X"));
    const NewsRecord& r = st.news_record;
    QCOMPARE(r.item_count, int16_t(4));
    QCOMPARE(r.items[0].title, "B");
    QCOMPARE(r.items[1].title, "D");
    QCOMPARE(r.items[1].link, "");
    QCOMPARE(st.filled_slots(), 2);
}

void TestNewsParse::fifty_items_keep_the_first_35() {
    NewsParseState st;
    QVERIFY(parse_news(st, fetched(fixture("feed_50.xml")), "IBM"));
    const NewsRecord& r = st.news_record;
    // item_count is capped at kNewsSlots rather than counting all 50 items of the fixture.
    QCOMPARE(r.item_count, int16_t(kNewsSlots));
    QCOMPARE(st.filled_slots(), kNewsSlots);
    // Slot i holds "Headline i+1", so the kept items stay in feed order.
    for (int i = 0; i < kNewsSlots; ++i) QCOMPARE(r.items[size_t(i)].title, QString("Headline %1").arg(i + 1));
    QCOMPARE(r.items[34].link, "http://news.example.com/n35");

    // 40 items: slot 34 keeps item 35, not item 40.
    NewsParseState forty;
    QVERIFY(parse_news(forty, feed_of(40), "IBM"));
    QCOMPARE(forty.news_record.item_count, int16_t(35));
    QCOMPARE(forty.news_record.items[34].title, "T35");
    QCOMPARE(forty.news_record.items[33].title, "T34");

    // A second parse starts afresh.
    QVERIFY(parse_news(forty, feed_of(3, "TITLE"), "IBM"));
    // The three-item feed uses upper-case TITLE tags, which are still found. Slot 3, filled by the
    // previous parse, is empty again, so the record is cleared before reading.
    QCOMPARE(forty.news_record.item_count, int16_t(3));
    QCOMPARE(forty.news_record.items[3].title, "");
    QCOMPARE(forty.news_record.items[2].title, "T3");
}

void TestNewsParse::items_with_attributes() {
    NewsParseState st;
    // items and itemx are other elements, not items. "<item" followed by a blank, a tab or a line
    // end and then attributes is an item in any letter case, giving four items.
    QVERIFY(parse_news(st,
                       "<channel><items><title>not an item</title></items>"
                       "<item site=\"SW\"><title>one</title></item>"
                       "<itemx><title>nor this</title></itemx>"
                       "<ITEM\r\n    rdf:about='http://x/2'><title>two</title></ITEM>"
                       "<item\tid=\"3\" ><title>three</title></item>"
                       "<item><title>four</title></item></channel>",
                       "SW"));
    QCOMPARE(st.news_record.item_count, int16_t(4));
    QStringList titles;
    for (int i = 0; i < st.filled_slots(); ++i) titles << st.news_record.items[size_t(i)].title;
    QCOMPARE(titles, (QStringList{"one", "two", "three", "four"}));
    // An opening tag cut off ends the feed.
    QVERIFY(parse_news(st, "<item a=\"1\"><title>one</title></item><item b=\"2\"", "SW"));
    // The cut opening tag after the first item is not counted, leaving one item.
    QCOMPARE(st.news_record.item_count, int16_t(1));
}

void TestNewsParse::no_items() {
    NewsParseState st;
    // A good parse first fills the record, so the failing parse that follows can be seen to clear
    // it.
    QVERIFY(parse_news(st, feed_of(2), "IBM"));
    // An error page has no items, so parse_news returns false.
    QVERIFY(!parse_news(st, fetched(fixture("quotes_error_page.html")), "IBM"));
    QCOMPARE(st.news_record.item_count, int16_t(0));
    QCOMPARE(st.news_record.items[0].title, "");  // the record was cleared
    QVERIFY(!parse_news(st, "", "IBM"));
    QVERIFY(!parse_news(st, "<items><title>x</title></items><itemx><title>y</title></itemx>", "IBM"));
    // 200000 "<" characters contain no item, so parse_news returns false.
    QVERIFY(!parse_news(st, QString(200000, u'<'), "IBM"));
}

void TestNewsParse::five_megabytes() {
    // One item holding 5 MB of description, then a thousand small ones after it.
    QString big = QStringLiteral("<rss><item><title>Big</title><description>");
    // After decoding, the escaped brackets form a tag that is removed, giving "consectetur elit."
    // once the run of blanks is collapsed.
    const QString chunk = QStringLiteral("Lorem ipsum &amp; dolor sit amet, consectetur &lt;adipiscing&gt; elit. ");
    while (big.size() < 5 * 1024 * 1024) big += chunk;
    big += QStringLiteral("</description></item>") + feed_of(1000);
    NewsParseState st;
    QVERIFY(parse_news(st, big, "IBM"));
    // The big item and a thousand more give a count capped at 35. The big item is first, and slot
    // 34 holds T34, the 34th item of feed_of.
    QCOMPARE(st.news_record.item_count, int16_t(35));
    QCOMPARE(st.news_record.items[0].title, "Big");
    QVERIFY(st.news_record.items[0].description.startsWith("() Lorem ipsum & dolor sit amet, consectetur elit. Lorem"));
    QCOMPARE(st.news_record.items[34].title, "T34");

    // 5 MB of items that are never closed: read as one empty item, without searching
    // the rest of the text again for every one of them.
    QString unclosed;
    while (unclosed.size() < 5 * 1024 * 1024) unclosed += QStringLiteral("<item><title>Cut</title>");
    QVERIFY(parse_news(st, unclosed, "IBM"));
    QCOMPARE(st.news_record.item_count, int16_t(1));
    QCOMPARE(st.news_record.items[0].title, "");
}

// Replies a hostile or broken service may send, of every part of a feed. Each is read,
// as the News window reads it, in about the time of plain words of its size: a byte of
// one costs what a byte of text costs, whatever it holds. Made-up names were each handed
// to Qt's HTML reader, at a hundred times the cost and more.
void TestNewsParse::hostile_replies_cost_what_plain_text_costs_data() {
    // Each row builds a reply of about 1 MiB from head, repeated units and tail. The unit's "%1"
    // is replaced by the unit's number, so every made-up name in a row is distinct.
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<QByteArray>("unit");  // "%1" is the unit's number
    QTest::addColumn<QByteArray>("tail");
    const QByteArray item = "<rss><item><title>T</title><link>http://x.example/</link><description>";
    const QByteArray end = "</description><pubDate>Thu, 18 Aug 2005 16:30:00 GMT</pubDate></item></rss>";
    QTest::newRow("made-up names, each once, in a description") << item << QByteArray("&q%1;") << end;
    QTest::newRow("made-up names in a title") << QByteArray("<item><title>") << QByteArray("&q%1;")
                                              << QByteArray("</title></item>");
    QTest::newRow("made-up names in a link") << QByteArray("<item><title>T</title><link>") << QByteArray("&q%1;")
                                             << QByteArray("</link></item>");
    QTest::newRow("made-up names escaped for the feed") << item << QByteArray("&amp;q%1;") << end;
    QTest::newRow("HTML's names") << item << QByteArray("&eacute;&nbsp;&rsquo;") << end;
    QTest::newRow("XML's five in a title") << QByteArray("<item><title>") << QByteArray("&amp;&lt;&gt;&quot;&apos;")
                                           << QByteArray("</title></item>");
    QTest::newRow("escaped paragraphs") << item << QByteArray("&lt;p&gt;") << end;
    QTest::newRow("empty items") << QByteArray("<rss>") << QByteArray("<item></item>") << QByteArray("</rss>");
    QTest::newRow("a date of many words") << QByteArray("<item><title>T</title><pubDate>") << QByteArray("a ")
                                          << QByteArray("</pubDate></item>");
    // A lone 0x80 byte is not valid UTF-8; the body repeats it throughout the description.
    QTest::newRow("bytes that are not UTF-8") << item << QByteArray("\x80") << end;
}

void TestNewsParse::hostile_replies_cost_what_plain_text_costs() {
    QFETCH(QByteArray, head);
    QFETCH(QByteArray, unit);
    QFETCH(QByteArray, tail);
    // kSize is 1 MiB.
    constexpr qsizetype kSize = 1 << 20;
    const QByteArray hostile = reply_of(kSize, head, [&](int i) { return QByteArray(unit).replace("%1", QByteArray::number(i)); }, tail);
    const QByteArray plain = reply_of(kSize, "<rss><item><title>T</title><description>",
                                      [](int) { return QByteArray("Shares rose as the market cheered. "); },
                                      "</description></item></rss>");
    // Both replies lie within 64 bytes of kSize, so the two costs are compared on texts of the
    // same length. Every unit here is shorter than 64 bytes, so reply_of stops within one unit of
    // the size.
    QVERIFY(hostile.size() > kSize - 64 && plain.size() > kSize - 64);
    // measure_growth runs the lambda with the hostile reply and with the plain one. The test
    // passes when g.ratio() stays below five times kShapeCostFactor, and g.text() is the message
    // on failure.
    const Growth g = measure_growth(
        [&](bool is_hostile) {
            NewsParseState st;
            // decode_feed runs inside the measured lambda, so decoding the bytes counts toward
            // each side's cost along with parsing.
            QVERIFY(parse_news(st, decode_feed(is_hostile ? hostile : plain), "IBM"));
        },
        3);
    QVERIFY2(g.ratio() < 5 * kShapeCostFactor, qPrintable(g.text()));
}

// A reply is read in memory of a few times its size beside the feed's text: a
// description of made-up names was held several times over, and each name was kept; a
// date of many words was split into a list of them.
void TestNewsParse::reading_takes_little_memory_data() {
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<QByteArray>("unit");  // "%1" is the unit's number
    QTest::addColumn<QByteArray>("tail");
    QTest::addColumn<int>("shown_from");  // where the feed's text begins in the description
    // 3 skips "() ", the empty date prefix, since these items have no pubDate.
    QTest::newRow("made-up names in a description") << QByteArray("<item><title>T</title><description>")
                                                    << QByteArray("&q%1;") << QByteArray("</description></item>") << 3;
    // -1 skips the content check, for rows whose text does not land in a description.
    QTest::newRow("made-up names in a title") << QByteArray("<item><title>") << QByteArray("&q%1;")
                                              << QByteArray("</title></item>") << -1;
    QTest::newRow("a date of many words") << QByteArray("<item><title>T</title><pubDate>") << QByteArray("a ")
                                          << QByteArray("</pubDate></item>") << -1;
}

void TestNewsParse::reading_takes_little_memory() {
    QFETCH(QByteArray, head);
    QFETCH(QByteArray, unit);
    QFETCH(QByteArray, tail);
    QFETCH(int, shown_from);
    // 4 << 20 makes a reply of 4 MiB.
    const QByteArray body = reply_of(4 << 20, head, [&](int i) { return QByteArray(unit).replace("%1", QByteArray::number(i)); }, tail);
    // The feed is decoded before memory is constructed, so only parse_news runs between that and
    // the call to kb().
    const QString feed = decode_feed(body);
    NewsParseState st;
    PeakGrowth memory;
    QVERIFY(parse_news(st, feed, "IBM"));
    const qint64 grown = memory.kb() * 1024;
    // The names stay as written.
    if (shown_from >= 0)
        QCOMPARE(st.news_record.items[0].description.mid(shown_from), feed.mid(head.size(), feed.size() - head.size() - tail.size()));
    // The bound is three times the feed's text in bytes, two bytes per QChar. A 4 MiB ASCII reply
    // decodes to about 4 Mi QChars, or 8 MiB, so growth must stay under about 24 MiB. The check
    // runs only when kMemoryBounded is true.
    if (kMemoryBounded) QVERIFY2(grown < 3 * feed.size() * qsizetype(sizeof(QChar)), qPrintable(QString::number(grown)));
}

// QTEST_GUILESS_MAIN gives a main that runs this class's tests under a QCoreApplication. The moc
// include after it builds the meta-object that Q_OBJECT needs for a class declared in a .cpp file.
QTEST_GUILESS_MAIN(TestNewsParse)
#include "tst_news_parse.moc"

// Quote, headline and history fetches: the exact addresses, the second quote host,
// failures as "", and the reading of one symbol out of a quote reply.
#include "core/market_fetch.h"
#include "core/service_hosts.h"
#include "core/text_helpers.h"
#include "support/fakes.h"
#include "support/growth.h"

#include <QRandomGenerator>
#include <QStringEncoder>
#include <QUrlQuery>
#include <QtTest>

using namespace qb;
using namespace qb::test;

using Reply = std::optional<QByteArray>;
// Reply is one queued answer of the fake client. An empty optional stands for a request that
// failed, as the "first failed" and "both failed" rows use it. Declaring the metatype lets QTest
// data columns hold it.
Q_DECLARE_METATYPE(Reply)

namespace {

// One whole quote line of nine comma-separated fields ending in CRLF. The price sits between the
// first and second commas (84.50) and the change between the fourth and fifth (+0.25), which is
// what the "plain" parse row expects.
const QByteArray kIbmLine = "\"IBM\",84.50,\"3/14/2026\",\"4:00pm\",+0.25,84.10,84.90,83.80,1234567\r\n";

// The fully encoded form keeps percent escapes exactly as sent, so a caret compares as %5E rather
// than being decoded back.
QString encoded(const QUrl& url) { return url.toString(QUrl::FullyEncoded); }

// Builds the expected quote address from symbols that are already escaped. Its query has exactly
// three items, s, f and e, which quote_address counts.
QString quote_url(const char* host, const QString& encoded_symbols) {
    return QStringLiteral("http://") + host + "/d/quotes.csv?s=" + encoded_symbols + "&f=sl1d1t1c1ohgv&e=.csv";
}

} // namespace

// Each *_data slot fills rows that QTest runs through the slot of the same name. feed_encodings
// and invalid_utf8 reuse feed_decoding, so their data must have the same three columns: body, type
// and text.
class TestMarketFetch : public QObject {
    Q_OBJECT

private slots:
    void quote_address_data();
    void quote_address();
    void quote_second_host_data();
    void quote_second_host();
    void news_address();
    void history_address_data();
    void history_address();
    void history_invalid_date_is_not_sent();
    void quote_fetch_shares_one_deadline();
    void reply_text_decoding_data();
    void reply_text_decoding();
    void feed_decoding_data();
    void feed_decoding();
    void feed_encodings_data();
    void feed_encodings();
    void invalid_utf8_data();
    void invalid_utf8();
    void invalid_utf8_costs_what_the_code_page_costs_data();
    void invalid_utf8_costs_what_the_code_page_costs();
    void through_current_core();
    void parse_data();
    void parse();
    void many_symbols_read_as_one_by_one();
    void quoted_keys_found_where_qstring_finds_them_data();
    void quoted_keys_found_where_qstring_finds_them();
    void symbols_read_at_the_cost_of_a_plain_reply_data();
    void symbols_read_at_the_cost_of_a_plain_reply();
    void host_forms_data();
    void host_forms();
};

// Pairs what the caller passes with what must appear after s=. Ampersand, equals, hash and blank
// are escaped so they cannot add a key, end the query or break it. Letter case, commas, periods
// and dashes pass unchanged.
void TestMarketFetch::quote_address_data() {
    QTest::addColumn<QString>("symbols");
    QTest::addColumn<QString>("in_query");
    QTest::newRow("one") << "IBM" << "IBM";
    QTest::newRow("several, case kept") << "IBM,msft,Ge" << "IBM,msft,Ge";
    QTest::newRow("index caret") << "^GSPC,IBM" << "%5EGSPC,IBM";
    QTest::newRow("ampersand cannot add a key") << "A&f=x" << "A%26f%3Dx";
    QTest::newRow("hash cannot cut the query") << "X#Y" << "X%23Y";
    QTest::newRow("blank") << "BRK B" << "BRK%20B";
    QTest::newRow("period and dash stay") << "BRK.B,BF-B" << "BRK.B,BF-B";
    QTest::newRow("empty") << "" << "";
}

void TestMarketFetch::quote_address() {
    QFETCH(QString, symbols);
    QFETCH(QString, in_query);
    FakeHttp http;
    // The reply holds the first asked symbol, or it would not count as an answer.
    const QByteArray reply = QByteArray(kIbmLine) + '"' + symbols.section(u',', 0, 0).toUtf8() + "\",1.00\r\n";
    // For example, "IBM,msft,Ge" takes section 0, "IBM", so the reply gains the line "IBM",1.00.
    // The "empty" row gains "",1.00, with an empty key between its quotes.
    http.replies.enqueue(reply);
    // The reply counts as an answer, so it comes back whole as text and the second host is never
    // asked.
    QCOMPARE(get_one_quote(&http, symbols), QString::fromUtf8(reply));
    QCOMPARE(http.requests.size(), 1);
    QCOMPARE(encoded(http.requests[0]), quote_url(service_hosts::kQuotePrimary, in_query));
    // The service reads back exactly what the caller asked for, and nothing more.
    const QUrlQuery query(http.requests[0]);
    // Three items only: because the symbols are escaped, "A&f=x" stays inside s instead of adding
    // an f key.
    QCOMPARE(query.queryItems().size(), 3);
    // Decoded, s gives back the caller's text exactly, blanks and carets included.
    QCOMPARE(query.queryItemValue("s", QUrl::FullyDecoded), symbols);
    QCOMPARE(query.queryItemValue("f"), QString("sl1d1t1c1ohgv"));
}

// Rows deciding when the first host's reply is not an answer and the second host must be asked.
// Judging by the rows, the first reply needs enough commas and periods before its last character
// and an asked symbol in quotes. The second reply needs only an asked symbol: "^DJI",1 passes with
// one comma and no period. When the second host fails or has no symbol, the result is "", never
// the first host's junk.
void TestMarketFetch::quote_second_host_data() {
    QTest::addColumn<Reply>("first");
    QTest::addColumn<Reply>("second");
    QTest::addColumn<bool>("asks_second");
    QTest::addColumn<QString>("result");
    const Reply ok = kIbmLine;
    // When the first reply is good, the queued "unused" reply is never requested, so only one
    // request is made.
    QTest::newRow("valid first") << ok << Reply("unused") << false << QString::fromLatin1(kIbmLine);
    QTest::newRow("first failed") << Reply() << ok << true << QString::fromLatin1(kIbmLine);
    QTest::newRow("first empty") << Reply("") << ok << true << QString::fromLatin1(kIbmLine);
    QTest::newRow("error text") << Reply("Missing Symbols List.") << ok << true << QString::fromLatin1(kIbmLine);
    QTest::newRow("html error page")
        << Reply("<html><head><title>Service Unavailable</title></head><body>Try again later.</body></html>") << ok
        << true << QString::fromLatin1(kIbmLine);
    QTest::newRow("cut off") << Reply("\"IBM\",84.50,\"3/14/2026\"") << ok << true << QString::fromLatin1(kIbmLine);
    QTest::newRow("commas without periods") << Reply("a,b,c,d,e,f,g") << ok << true << QString::fromLatin1(kIbmLine);
    // The last character is never counted.
    QTest::newRow("counts reached at last char") << Reply(",,,,,...") << ok << true << QString::fromLatin1(kIbmLine);
    // Same counts as the row above, but the third period is no longer the last character and "IBM"
    // appears in quotes, so this reply is kept as it stands.
    QTest::newRow("counts reached before last char") << Reply(",,,,,...\"IBM\"x") << ok << false
                                                     << QString(",,,,,...\"IBM\"x");
    // Status 200 with none of the asked symbols: an error page, not quotes.
    QTest::newRow("quote-like without the symbols") << Reply(",,,,,...x") << ok << true << QString::fromLatin1(kIbmLine);
    // Two MiB of 'x' holds no comma, period or symbol, so it is passed over in favour of the
    // second host.
    QTest::newRow("huge body of junk") << Reply(QByteArray(2 * 1024 * 1024, 'x')) << ok << true
                                       << QString::fromLatin1(kIbmLine);
    QTest::newRow("second without the symbols") << Reply("Missing") << Reply("<html>Missing too, 1.2.3,,,,,</html>")
                                                << true << "";
    QTest::newRow("second holds one symbol") << Reply("Missing") << Reply("\"^DJI\",1") << true << "\"^DJI\",1";
    QTest::newRow("both failed") << Reply() << Reply() << true << "";
    QTest::newRow("second failed") << Reply("junk") << Reply() << true << "";
}

// Both hosts together are waited for 30 s at most, not 30 s each.
void TestMarketFetch::quote_fetch_shares_one_deadline() {
    FakeHttp http;
    // Both hosts answer with a busy page, so both are asked and the fetch gives "".
    http.replies << Reply("<html>busy</html>") << Reply("<html>busy</html>");
    // 30 s from the call: bracketed by deadlines set just before and just after it, so
    // no time the machine takes in between can move the check.
    const QDeadlineTimer before(30000);
    QCOMPARE(get_one_quote(&http, "IBM"), QString());
    const QDeadlineTimer after(30000);
    // The fake keeps one deadline per request. Two equal deadlines show the second request gets
    // what is left of the first one's time, not a fresh 30 s.
    QCOMPARE(http.deadlines.size(), 2);
    QCOMPARE(http.deadlines[0].deadlineNSecs(), http.deadlines[1].deadlineNSecs());
    // The deadline lies between the two brackets: no earlier than 30 s from before the call, no
    // later than 30 s from after it.
    QVERIFY(http.deadlines[0].deadlineNSecs() >= before.deadlineNSecs());
    QVERIFY(http.deadlines[0].deadlineNSecs() <= after.deadlineNSecs());
}

// Asks for "IBM,^DJI", so both hosts must be sent the same escaped query, with the caret as %5E.
void TestMarketFetch::quote_second_host() {
    QFETCH(Reply, first);
    QFETCH(Reply, second);
    QFETCH(bool, asks_second);
    QFETCH(QString, result);
    FakeHttp http;
    http.replies << first << second;
    QCOMPARE(get_one_quote(&http, "IBM,^DJI"), result);
    // The row decides whether a second request exists. The second address differs from the first
    // only in its host.
    QCOMPARE(http.requests.size(), asks_second ? 2 : 1);
    QCOMPARE(encoded(http.requests[0]), quote_url(service_hosts::kQuotePrimary, "IBM,%5EDJI"));
    if (asks_second) QCOMPARE(encoded(http.requests[1]), quote_url(service_hosts::kQuoteSecond, "IBM,%5EDJI"));
}

// Headlines come from the first queued reply. The second call meets a failed reply (an empty
// optional) and gives "", while its symbol still goes out with &, blank and # escaped.
void TestMarketFetch::news_address() {
    FakeHttp http;
    http.replies << Reply("<rss>one</rss>") << Reply();
    QCOMPARE(get_stock_news(&http, "IBM"), QString("<rss>one</rss>"));
    QCOMPARE(get_stock_news(&http, "A&B #1"), QString());  // a failure is just ""
    QCOMPARE(http.requests.size(), 2);
    QCOMPARE(encoded(http.requests[0]), QString("http://news.quorbelix.com/rss/headline?s=IBM"));
    QCOMPARE(encoded(http.requests[1]), QString("http://news.quorbelix.com/rss/headline?s=A%26B%20%231"));
    // With no client at all the result is also "". The request count was already checked above.
    QCOMPARE(get_stock_news(nullptr, "IBM"), QString());
}

// History queries carry the start as a, b, c and the end as d, e, f (month from 0, day, year). g
// is the interval, chosen by the distance in months with days ignored. For example, 2004-01 to
// 2005-01 is 12 months, so daily (d); to 2005-02 is 13, so weekly (w), even though 2004-01-15 to
// 2005-02-01 is under 13 full months; 24 is still weekly and 25 is monthly (m).
void TestMarketFetch::history_address_data() {
    QTest::addColumn<QDate>("first");
    QTest::addColumn<QDate>("second");
    QTest::addColumn<QString>("query");
    QTest::newRow("months from 0")
        << QDate(2005, 3, 5) << QDate(2005, 8, 18) << "d=7&e=18&f=2005&g=d&a=2&b=5&c=2005";
    QTest::newRow("12 months is daily")
        << QDate(2004, 1, 15) << QDate(2005, 1, 14) << "d=0&e=14&f=2005&g=d&a=0&b=15&c=2004";
    QTest::newRow("13 months is weekly")
        << QDate(2004, 1, 15) << QDate(2005, 2, 1) << "d=1&e=1&f=2005&g=w&a=0&b=15&c=2004";
    QTest::newRow("24 months is weekly")
        << QDate(2004, 1, 15) << QDate(2006, 1, 1) << "d=0&e=1&f=2006&g=w&a=0&b=15&c=2004";
    QTest::newRow("25 months is monthly")
        << QDate(2004, 1, 15) << QDate(2006, 2, 1) << "d=1&e=1&f=2006&g=m&a=0&b=15&c=2004";
    // The dates are not swapped: a, b, c keep the first date and d, e, f the second. The interval
    // still comes from the size of the 25-month gap, giving m.
    QTest::newRow("dates reversed")
        << QDate(2006, 2, 1) << QDate(2004, 1, 15) << "d=0&e=15&f=2004&g=m&a=1&b=1&c=2006";
    QTest::newRow("december is 11")
        << QDate(2005, 12, 31) << QDate(2005, 12, 31) << "d=11&e=31&f=2005&g=d&a=11&b=31&c=2005";
}

void TestMarketFetch::history_address() {
    QFETCH(QDate, first);
    QFETCH(QDate, second);
    QFETCH(QString, query);
    FakeHttp http;
    http.replies << Reply("Date,Open\n");
    QCOMPARE(get_hist_quote(&http, "IBM", first, second), QString("Date,Open\n"));
    QCOMPARE(http.requests.size(), 1);
    // Parameter order is fixed: the symbol, then end, interval and start, then ignore=.csv.
    QCOMPARE(encoded(http.requests[0]), "http://history.quorbelix.com/table.csv?s=IBM&" + query + "&ignore=.csv");
}

// An invalid date, whether a null QDate or 30 February, which QDate refuses, gives "" before any
// request, so the queued "x" stays unused.
void TestMarketFetch::history_invalid_date_is_not_sent() {
    FakeHttp http;
    http.replies << Reply("x");
    QCOMPARE(get_hist_quote(&http, "IBM", QDate(), QDate(2005, 1, 1)), QString());
    QCOMPARE(get_hist_quote(&http, "IBM", QDate(2005, 1, 1), QDate(2005, 2, 30)), QString());
    QVERIFY(http.requests.isEmpty());
    // With the queue emptied, a valid request is sent but fails. It still gives "", yet counts as
    // one request.
    http.replies.clear();
    QCOMPARE(get_hist_quote(&http, "IBM", QDate(2005, 1, 1), QDate(2005, 2, 1)), QString());  // failed
    QCOMPARE(http.requests.size(), 1);
}

// A history body that is valid UTF-8 reads as UTF-8. The row of single high bytes must come out as
// the same text, read through the Windows code page.
void TestMarketFetch::reply_text_decoding_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("text");
    QTest::newRow("utf-8") << QByteArray("Caf\xc3\xa9 \xe2\x82\xac") << QString::fromUtf8("Café €");
    QTest::newRow("windows-1252") << QByteArray("Caf\xe9 \x80") << QString::fromUtf8("Café €");
}

// History replies are decoded by the same rules as the rows show, here through get_hist_quote.
void TestMarketFetch::reply_text_decoding() {
    QFETCH(QByteArray, body);
    QFETCH(QString, text);
    FakeHttp http;
    http.replies << Reply(body);
    QCOMPARE(get_hist_quote(&http, "IBM", QDate(2005, 1, 1), QDate(2005, 2, 1)), text);
}

// A feed says how its bytes are written: by a byte order mark, else the charset of its
// Content-Type, else its XML declaration; without any of them they are UTF-8.
void TestMarketFetch::feed_decoding_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("type");
    QTest::addColumn<QString>("text");
    const QByteArray utf8 = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
    const QByteArray latin1 = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>";
    const QByteArray xml = "text/xml";
    const QByteArray xml_latin1 = "text/xml; charset=ISO-8859-1";
    const QByteArray xml_utf8 = "text/xml; charset=utf-8";
    const QString cafe = QString::fromUtf8("<t>Caf\xc3\xa9 Soci\xc3\xa9t\xc3\xa9 \xc3\xa0 Z\xc3\xbcrich</t>");
    const QByteArray cafe_latin1 = "<t>Caf\xe9 Soci\xe9t\xe9 \xe0 Z\xfcrich</t>";
    const QByteArray cafe_utf8 = cafe.toUtf8();
    // The UTF-16 bodies hold the text alone; rows that want a byte order mark prepend it by hand.
    QStringEncoder to_le(QStringEncoder::Utf16LE), to_be(QStringEncoder::Utf16BE);
    const QByteArray cafe_le = to_le(cafe), cafe_be = to_be(cafe);

    // The declaration alone.
    QTest::newRow("utf-8 declared") << utf8 + "Caf\xc3\xa9" << xml << QString::fromUtf8(utf8 + "Caf\xc3\xa9");
    // A byte that is not UTF-8 is read as the Windows code page, on its own: the letters
    // around it stay as written.
    QTest::newRow("utf-8 with a stray byte") << utf8 + "Caf\xc3\xa9 \x92 \xe2\x80\x94" << xml
                                             << QString::fromUtf8(utf8 + "Caf\xc3\xa9 \xe2\x80\x99 \xe2\x80\x94");
    // With the Latin-1 declaration, the single byte reads as one accented letter, and the
    // declaration itself stays in the text.
    QTest::newRow("iso-8859-1 declared") << latin1 + "Caf\xe9" << xml << QString::fromUtf8(latin1 + "Caf\xc3\xa9");
    // Bytes that would also read as UTF-8 are read by the declaration all the same.
    QTest::newRow("iso-8859-1 bytes that look like utf-8") << latin1 + "\xc3\xa9" << QByteArray()
                                                           << QString::fromUtf8(latin1 + "\xc3\x83\xc2\xa9");
    // A leading CRLF, lower case, single quotes and blanks around the equals sign still leave the
    // declaration readable, so the two bytes become two Latin-1 characters.
    QTest::newRow("declared in lower case, single quotes, blanks")
        << QByteArray("\r\n<?xml version='1.0' encoding = 'iso-8859-1' ?>\xc3\xa9") << xml
        << QString::fromUtf8("\r\n<?xml version='1.0' encoding = 'iso-8859-1' ?>\xc3\x83\xc2\xa9");
    QTest::newRow("windows-1252 declared") << QByteArray("<?xml encoding=\"windows-1252\"?>\x93up\x94") << xml
                                           << QString::fromUtf8("<?xml encoding=\"windows-1252\"?>\xe2\x80\x9cup\xe2\x80\x9d");
    // A declaration counts only at the start. After "<rss>" it is ordinary text, and the body is
    // read as UTF-8.
    QTest::newRow("declaration later in the text is none")
        << QByteArray("<rss><?xml encoding=\"ISO-8859-1\"?>\xc3\xa9</rss>") << xml
        << QString::fromUtf8("<rss><?xml encoding=\"ISO-8859-1\"?>\xc3\xa9</rss>");

    // A byte order mark, dropped from the text, over everything else.
    QTest::newRow("utf-8 mark") << QByteArray("\xEF\xBB\xBF") + utf8 + "\xc3\xa9" << xml << QString::fromUtf8(utf8 + "\xc3\xa9");
    // The UTF-8 mark is removed and wins over both the Latin-1 header and the Latin-1 declaration.
    // The declaration, plain ASCII, reads the same either way.
    QTest::newRow("utf-8 mark over a latin-1 header and declaration")
        << QByteArray("\xEF\xBB\xBF") + latin1 + cafe_utf8 << xml_latin1 << QString::fromLatin1(latin1) + cafe;
    QTest::newRow("utf-16le mark") << QByteArray("\xFF\xFE") + cafe_le << xml << cafe;
    // No Content-Type at all: the mark alone gives big-endian UTF-16.
    QTest::newRow("utf-16be mark") << QByteArray("\xFE\xFF") + cafe_be << QByteArray() << cafe;
    QTest::newRow("utf-16le mark over a utf-8 header") << QByteArray("\xFF\xFE") + cafe_le << xml_utf8 << cafe;

    // The header's charset over the declaration.
    QTest::newRow("latin-1 named only by the header") << cafe_latin1 << xml_latin1 << cafe;
    // The charset is found among other parameters, with blanks around the equals sign, a capital C
    // and double quotes, and the media type plays no part.
    QTest::newRow("header charset quoted, in odd case, among other parameters")
        << cafe_latin1 << QByteArray("application/rss+xml ; q=1;Charset = \"iso-8859-1\"") << cafe;
    // The header's UTF-8 is used even though the declaration names Latin-1.
    QTest::newRow("utf-8 header over a latin-1 declaration") << latin1 + cafe_utf8 << xml_utf8
                                                             << QString::fromLatin1(latin1) + cafe;
    QTest::newRow("windows header over a utf-8 declaration")
        << utf8 + "\x93up\x94" << QByteArray("text/xml; charset=windows-1252")
        << QString::fromUtf8(utf8 + "\xe2\x80\x9cup\xe2\x80\x9d");
    QTest::newRow("utf-16le named only by the header") << cafe_le << QByteArray("text/xml; charset=UTF-16LE") << cafe;

    // Names not known are passed over, down to UTF-8.
    QTest::newRow("unknown header charset, the declaration read")
        << latin1 + cafe_latin1 << QByteArray("text/xml; charset=x-unknown") << QString::fromLatin1(latin1) + cafe;
    // An empty charset value is treated like an unknown one.
    QTest::newRow("empty header charset, the declaration read")
        << latin1 + cafe_latin1 << QByteArray("text/xml; charset=") << QString::fromLatin1(latin1) + cafe;
    // Neither name is known, so the body falls through to UTF-8.
    QTest::newRow("unknown names in header and declaration, utf-8")
        << QByteArray("<?xml encoding=\"x-unknown\"?>") + cafe_utf8 << QByteArray("text/xml; charset=x-unknown")
        << QStringLiteral("<?xml encoding=\"x-unknown\"?>") + cafe;
    QTest::newRow("no name anywhere") << QByteArray("<rss>Caf\xc3\xa9</rss>") << xml << QString::fromUtf8("<rss>Caf\xc3\xa9</rss>");
    // With no name and no header, a byte that is not UTF-8 still reads through the Windows code
    // page.
    QTest::newRow("no name anywhere, a Windows byte")
        << QByteArray("<rss>Caf\xe9</rss>") << QByteArray() << QString::fromUtf8("<rss>Caf\xc3\xa9</rss>");
}

// Feeds in the encodings of other scripts, by a name ICU knows, and UTF-16 and UTF-32 as
// their first bytes show them. The encoded bytes were made with iconv.
void TestMarketFetch::feed_encodings_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("type");
    QTest::addColumn<QString>("text");
    // Body with a declaration naming the encoding, followed by the script's bytes inside <t>.
    const auto declared = [](const char* name, const QByteArray& bytes) {
        return "<?xml version=\"1.0\" encoding=\"" + QByteArray(name) + "\"?><t>" + bytes + "</t>";
    };
    // The expected text: the same declaration, with the script's text as UTF-8.
    const auto shown = [](const char* name, const char* utf8) {
        return QStringLiteral("<?xml version=\"1.0\" encoding=\"%1\"?><t>%2</t>")
            .arg(QString::fromLatin1(name), QString::fromUtf8(utf8));
    };
    const QByteArray xml = "text/xml";
    // One script: the row label, the encoding name as the feed writes it, the encoded bytes, and
    // the text they must decode to.
    struct Script {
        const char* row;
        const char* name;
        QByteArray bytes;
        const char* utf8;
    };
    const Script scripts[] = {
        {"windows-1251", "windows-1251", "\xca\xf3\xf0\xf1\x20\xf0\xf3\xe1\xeb\xff\x20\xf0\xe0\xf1\xf2\xb8\xf2",
         "Курс рубля растёт"},
        {"koi8-r", "KOI8-R", "\xe7\xc1\xda\xd0\xd2\xcf\xcd\x20\xd2\xc1\xd3\xd4\xa3\xd4", "Газпром растёт"},
        {"euc-kr", "EUC-KR", "\xbb\xef\xbc\xba\xc0\xfc\xc0\xda\x20\xc1\xd6\xb0\xa1", "삼성전자 주가"},
        // Big5 and Shift_JIS put ASCII letters ('x', 'n', '^') in their second bytes.
        {"big5", "Big5", "\xa5\x78\xbf\x6e\xb9\x71\xaa\xd1\xbb\xf9", "台積電股價"},
        {"gb2312", "GB2312", "\xd6\xd0\xb9\xfa\xca\xaf\xd3\xcd\xb9\xc9\xbc\xdb", "中国石油股价"},
        // Four bytes for Ä, which GB2312 lacks.
        {"gb18030", "GB18030", "\xd6\xd0\xb9\xfa\x20\x81\x30\x87\x32\x20\xa2\xe3", "中国 Ä €"},
        {"shift_jis", "Shift_JIS", "\x83\x67\x83\x88\x83\x5e\x8e\xa9\x93\xae\x8e\xd4\x82\xcc\x8a\x94\x89\xbf",
         "トヨタ自動車の株価"},
    };
    // Each script is tried twice: once named only by its declaration, and once named only by the
    // header with no declaration.
    for (const Script& sc : scripts) {
        QTest::addRow("%s declared", sc.row) << declared(sc.name, sc.bytes) << xml << shown(sc.name, sc.utf8);
        QTest::addRow("%s by the header", sc.row)
            << "<t>" + sc.bytes + "</t>" << "text/xml; charset=" + QByteArray(sc.name)
            << QStringLiteral("<t>%1</t>").arg(QString::fromUtf8(sc.utf8));
    }
    // The unknown header name is skipped, and the declaration after it still names the encoding.
    QTest::newRow("an unknown header name, then a windows-1251 declaration")
        << declared("windows-1251", scripts[0].bytes) << QByteArray("text/xml; charset=x-unknown")
        << shown("windows-1251", scripts[0].utf8);
    const QByteArray cafe_latin1 = "<t>Caf\xe9 \x93up\x94</t>";
    const QString cafe = QString::fromUtf8("<t>Caf\xc3\xa9 \xe2\x80\x9cup\xe2\x80\x9d</t>");
    // A single-quoted charset value is read like a double-quoted one.
    QTest::newRow("header charset in single quotes") << cafe_latin1 << QByteArray("text/xml; charset='iso-8859-1'") << cafe;

    // UTF-16 and UTF-32: by the declaration or the first bytes, with no byte order mark.
    const QString declared16 = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?><t>") +
                               QString::fromUtf8("Caf\xc3\xa9 \xe2\x80\x94 \xe4\xb8\xad\xe5\x9b\xbd</t>");
    // The same text, now declaring UTF-32, so the declaration matches the bytes it is encoded in.
    const QString declared32 = QString(declared16).replace(QStringLiteral("UTF-16"), QStringLiteral("UTF-32"));
    const QString plain = QString::fromUtf8("<rss>Caf\xc3\xa9 \xf0\x9f\x93\x88</rss>");
    QStringEncoder le16(QStringEncoder::Utf16LE), be16(QStringEncoder::Utf16BE);
    QStringEncoder le32(QStringEncoder::Utf32LE), be32(QStringEncoder::Utf32BE);
    // No mark and no header charset: the zero bytes between the ASCII of "<?xml" show the width
    // and the byte order.
    QTest::newRow("utf-16le declared, no mark") << QByteArray(le16(declared16)) << xml << declared16;
    QTest::newRow("utf-16be declared, no mark") << QByteArray(be16(declared16)) << xml << declared16;
    QTest::newRow("utf-16le, no mark, no declaration") << QByteArray(le16(plain)) << QByteArray() << plain;
    // The header names UTF-16 without an order, and the first bytes supply little-endian.
    QTest::newRow("utf-16 named by the header, the order by the first bytes")
        << QByteArray(le16(plain)) << QByteArray("text/xml; charset=utf-16") << plain;
    QTest::newRow("utf-32le declared, no mark") << QByteArray(le32(declared32)) << xml << declared32;
    QTest::newRow("utf-32be declared, no mark") << QByteArray(be32(declared32)) << xml << declared32;
    QTest::newRow("utf-32le, no mark, no declaration") << QByteArray(le32(plain)) << QByteArray() << plain;
    // FF FE 00 00 is UTF-32's mark, not UTF-16's followed by a null character.
    QTest::newRow("utf-32le mark") << QByteArray("\xFF\xFE\x00\x00", 4) + le32(plain) << xml << plain;
    QTest::newRow("utf-32be mark") << QByteArray("\x00\x00\xFE\xFF", 4) + be32(plain) << xml << plain;
    // The UTF-32 mark wins over a header that names UTF-8.
    QTest::newRow("utf-32le mark over a utf-8 header")
        << QByteArray("\xFF\xFE\x00\x00", 4) + le32(plain) << QByteArray("text/xml; charset=utf-8") << plain;
    // A declaration written a byte a character cannot name UTF-16, nor one in UTF-16 a code page.
    QTest::newRow("utf-16 declared in single bytes")
        << QByteArray("<?xml encoding=\"UTF-16\"?><t>Caf\xc3\xa9</t>") << xml
        << QString::fromUtf8("<?xml encoding=\"UTF-16\"?><t>Caf\xc3\xa9</t>");
    // Encoded in UTF-16, this text names windows-1252. The first bytes settle UTF-16, so the name
    // inside is not used and the text comes back as written.
    const QString declared1252 = QString(declared16).replace(QStringLiteral("UTF-16"), QStringLiteral("windows-1252"));
    QTest::newRow("a code page declared in utf-16") << QByteArray(le16(declared1252)) << xml << declared1252;
}

// Same checks as feed_decoding, over the rows of feed_encodings_data.
void TestMarketFetch::feed_encodings() { feed_decoding(); }

// A feed that says UTF-8 and carries Windows punctuation: those bytes read as the
// Windows code page, every valid UTF-8 letter as written.
void TestMarketFetch::invalid_utf8_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("type");
    QTest::addColumn<QString>("text");
    const QByteArray utf8 = "<?xml version=\"1.0\" encoding=\"utf-8\"?>";
    // Windows quote, ellipsis and dash bytes mix with valid UTF-8 sequences. Each stray byte
    // becomes its code-page character, and each valid sequence is kept as written.
    QTest::newRow("Windows quotes among utf-8 letters")
        << utf8 + "<title>\x93He grabs me\x85\x94 \xe2\x80\x94 caf\xc3\xa9 \x91x\x92</title>" << QByteArray("text/xml")
        << QString::fromUtf8(utf8 + "<title>\xe2\x80\x9cHe grabs me\xe2\x80\xa6\xe2\x80\x9d \xe2\x80\x94 caf\xc3\xa9 "
                                    "\xe2\x80\x98x\xe2\x80\x99</title>");
    // The header's UTF-8 is read with the same per-byte fallback.
    QTest::newRow("named utf-8 by the header") << QByteArray("<t>\x93up\x94 \xc3\xa9</t>") << QByteArray("text/xml; charset=UTF-8")
                                               << QString::fromUtf8("<t>\xe2\x80\x9cup\xe2\x80\x9d \xc3\xa9</t>");
    // After a UTF-8 mark, which is removed, stray bytes still fall back one by one.
    QTest::newRow("after a utf-8 mark") << QByteArray("\xEF\xBB\xBF<t>\x96 \xc3\xa9</t>") << QByteArray()
                                        << QString::fromUtf8("<t>\xe2\x80\x93 \xc3\xa9</t>");
    // A mark just after such a byte is dropped, as at the start; one after a letter is text.
    QTest::newRow("a mark after a byte that is not utf-8")
        << QByteArray("<t>\x96\xEF\xBB\xBFup \xc3\xa9\xEF\xBB\xBF</t>") << QByteArray()
        << QString::fromUtf8("<t>\xe2\x80\x93up \xc3\xa9\xEF\xBB\xBF</t>");
    // A sequence cut short, an overlong form, a surrogate and a byte past U+10FFFF: each byte on its own.
    QTest::newRow("malformed sequences byte by byte")
        << QByteArray("<t>\xe2\x80 \xc0\xaf \xed\xa0\x80 \xf4\x90\x80\x80 \xe9</t>") << QByteArray()
        << QString::fromUtf8("<t>\xc3\xa2\xe2\x82\xac \xc3\x80\xc2\xaf \xc3\xad\xc2\xa0\xe2\x82\xac "
                             "\xc3\xb4\xc2\x90\xe2\x82\xac\xe2\x82\xac \xc3\xa9</t>");
    // A four-byte sequence cut off by the end of the body gives three characters, one per byte.
    QTest::newRow("at the very end") << QByteArray("<t>ok</t>\xf0\x9f\x93") << QByteArray()
                                     << QString::fromUtf8("<t>ok</t>\xc3\xb0\xc5\xb8\xe2\x80\x9c");
}

// Same checks as feed_decoding, over the rows of invalid_utf8_data.
void TestMarketFetch::invalid_utf8() { feed_decoding(); }

// A megabyte of bytes that are not UTF-8, in a feed read as UTF-8, is read in about the
// time the same bytes take as the Windows code page, and as the same text: every byte on
// its own cost two small strings.
void TestMarketFetch::invalid_utf8_costs_what_the_code_page_costs_data() {
    QTest::addColumn<QByteArray>("unit");
    // A body made only of bytes that cannot start a UTF-8 sequence.
    QTest::newRow("every byte") << QByteArray("\x92");
    // Stray bytes alternating with ASCII letters, so runs of valid text keep breaking.
    QTest::newRow("every other byte") << QByteArray("a\xe9");
}

void TestMarketFetch::invalid_utf8_costs_what_the_code_page_costs() {
    QFETCH(QByteArray, unit);
    // About 1 MiB: 1048576 copies of the one-byte unit, or 524288 of the two-byte one, between <t>
    // tags.
    const QByteArray body = "<t>" + unit.repeated((1 << 20) / unit.size()) + "</t>";
    const QByteArray windows = "text/xml; charset=windows-1252";
    // With no charset given, the UTF-8 reading with its per-byte fallback must give exactly the
    // windows-1252 text.
    QCOMPARE(decode_feed(body), decode_feed(body, windows));
    // measure_growth runs the lambda for both readings: true decodes with no header, so as UTF-8,
    // and false names windows-1252.
    const Growth g = measure_growth([&](bool as_utf8) { decode_feed(body, as_utf8 ? QByteArray() : windows); });
    // About 4 to 6 now, 32 to 40 before.
    QVERIFY2(g.ratio() < 12, qPrintable(g.text()));
}

// Each row is checked along two paths: through the news fetch, with type given as the fake reply's
// type, and through decode_feed directly. Both must give the same text.
void TestMarketFetch::feed_decoding() {
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, type);
    QFETCH(QString, text);
    FakeHttp http;
    http.replies << Reply(body);
    http.reply_type = type;
    QCOMPARE(get_stock_news(&http, "IBM"), text);
    QCOMPARE(decode_feed(body, type), text);
}

// These calls take no client, so they go through the core the fixture sets up. The three queued
// replies are used in the order of the calls.
void TestMarketFetch::through_current_core() {
    CoreFixture fx;
    fx.http.replies << Reply(kIbmLine) << Reply("<rss/>") << Reply("Date\n");
    QCOMPARE(get_one_quote("IBM"), QString::fromLatin1(kIbmLine));
    QCOMPARE(get_stock_news("IBM"), QString("<rss/>"));
    QCOMPARE(get_hist_quote("IBM", QDate(2005, 1, 1), QDate(2005, 2, 1)), QString("Date\n"));
    QCOMPARE(fx.http.requests.size(), 3);
    // Once core is reset, the call without a client gives "".
    fx.core.reset();
    QCOMPARE(get_one_quote("IBM"), QString());
}

// parse starts the outputs as "old" and "oldc", so rows expecting those show that nothing was
// written. The price is cut, not rounded, to two decimals: 12.3456 becomes 12.34. The change is
// kept only when it starts with + or -, otherwise it is "0.0". A price of 0.00 or N/A is still
// written but makes the result false.
void TestMarketFetch::parse_data() {
    QTest::addColumn<QString>("symbol");
    QTest::addColumn<QString>("reply");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("change");
    const QString ibm = QString::fromLatin1(kIbmLine);
    auto line = [](const QString& price, const QString& change) {
        return "\"IBM\"," + price + ",\"3/14/2026\",\"4:00pm\"," + change + ",84.10,84.90,83.80,1234567\r\n";
    };
    QTest::newRow("plain") << "IBM" << ibm << true << "84.50" << "+0.25";
    QTest::newRow("symbol in lower case") << "ibm" << ibm << true << "84.50" << "+0.25";
    QTest::newRow("reply in lower case") << "IBM" << QString(ibm).replace("IBM", "ibm") << true << "84.50" << "+0.25";
    QTest::newRow("price cut, not rounded") << "IBM" << line("12.3456", "-1.5") << true << "12.34" << "-1.5";
    QTest::newRow("one decimal kept") << "IBM" << line("12.3", "-1.5") << true << "12.3" << "-1.5";
    QTest::newRow("no decimals kept") << "IBM" << line("12", "+2") << true << "12" << "+2";
    QTest::newRow("change N/A") << "IBM" << line("12.00", "N/A") << true << "12.00" << "0.0";
    QTest::newRow("change without sign") << "IBM" << line("12.00", "0.25") << true << "12.00" << "0.0";
    QTest::newRow("price 0.00") << "IBM" << line("0.00", "+0.25") << false << "0.00" << "+0.25";
    QTest::newRow("price N/A") << "IBM" << line("N/A", "N/A") << false << "N/A" << "0.0";
    QTest::newRow("symbol missing") << "MSFT" << ibm << false << "old" << "oldc";
    // "IBMX" in quotes does not hold "IBM" in quotes, because the closing quote is part of the
    // key.
    QTest::newRow("key needs the quotes") << "IBM" << line("1", "+1").replace("\"IBM\"", "\"IBMX\"") << false << "old"
                                          << "oldc";
    QTest::newRow("empty reply") << "IBM" << "" << false << "old" << "oldc";
    QTest::newRow("no commas") << "IBM" << "\"IBM\" is not a known symbol" << false << "old" << "oldc";
    QTest::newRow("one comma") << "IBM" << "\"IBM\",84.50" << false << "old" << "oldc";
    // Four commas: the price is written at the second comma, but the change field needs a fifth
    // comma, so it stays "oldc" and the result is false.
    QTest::newRow("cut before the fifth field") << "IBM" << "\"IBM\",84.50,\"3/14/2026\",\"4:00pm\",+0.25" << false
                                                << "84.50" << "oldc";
    QTest::newRow("html page")
        << "IBM" << "<html><body><h1>404 Not Found</h1>No quote for IBM, sorry.</body></html>" << false << "old"
        << "oldc";
    // The second line is found by its own key. 27.105 is cut to 27.10.
    QTest::newRow("second line")
        << "MSFT" << ibm + "\"MSFT\",27.105,\"3/14/2026\",\"4:00pm\",-0.30,27,28,26,99\r\n" << true << "27.10"
        << "-0.30";
    // A short line must not take its fields from the next symbol.
    QTest::newRow("short line borrows nothing")
        << "IBM" << "\"IBM\",N/A\r\n\"MSFT\",27.10,\"3/14/2026\",\"4:00pm\",-0.30,27,28,26,99\r\n" << false << "old"
        << "oldc";
    // Short lines between whole ones: nothing is read from the line after.
    const QString ge = "\"GE\",25.00,\"3/14/2026\",\"4:00pm\",+0.12,24.90,25.10,24.80,777\r\n";
    // The MSFT line stops after one comma at its CRLF, so no comma is borrowed from the GE line
    // and both outputs stay untouched.
    QTest::newRow("short middle line, price only") << "MSFT" << ibm + "\"MSFT\",27.02\r\n" + ge << false << "old"
                                                   << "oldc";
    QTest::newRow("short middle line, no change")
        << "MSFT" << ibm + "\"MSFT\",27.105,\"3/14/2026\",\"4:00pm\"\r\n" + ge << false << "27.10" << "oldc";
    QTest::newRow("short middle line, LF only") << "MSFT" << "\"IBM\",1\n\"MSFT\",27.02\n\"GE\",25.00,x,y,+1,z\n"
                                                << false << "old" << "oldc";
    // A short line before the asked symbol's line does not disturb that line.
    QTest::newRow("line after a short one") << "GE" << ibm + "\"MSFT\",27.02\r\n" + ge << true << "25.00" << "+0.12";
    // chopped(2) drops the final CRLF, so the change field must end at the line's fifth comma
    // without a line end after it.
    QTest::newRow("last line without newline") << "IBM" << QString(ibm).chopped(2) << true << "84.50" << "+0.25";
    QTest::newRow("huge junk before the line") << "IBM" << QString(4 * 1024 * 1024, u'x') + "\n" + ibm << true
                                               << "84.50" << "+0.25";
}

// Presets the outputs so each row can tell which of them parse_quote_csv wrote.
void TestMarketFetch::parse() {
    QFETCH(QString, symbol);
    QFETCH(QString, reply);
    QFETCH(bool, result);
    QFETCH(QString, price);
    QFETCH(QString, change);
    QString got_price = "old", got_change = "oldc";
    QCOMPARE(parse_quote_csv(symbol, reply, got_price, got_change), result);
    QCOMPARE(got_price, price);
    QCOMPARE(got_change, change);
}

namespace {

// A symbol read out of a reply as QString finds it, one symbol at a time: what reading
// them all in one pass must give.
bool one_by_one(const QString& symbol, const QString& reply, QString& price, QString& change) {
    // The key is the upper-cased symbol in quotes. The search ignores case, so "ibm" finds "IBM"
    // and "IBM" finds "ibm".
    const QString key = u'"' + symbol.toUpper() + u'"';
    const qsizetype at = reply.indexOf(key, 0, Qt::CaseInsensitive);
    if (at < 0) return false;
    // The line ends at the first CR or LF after the key. Cutting the view there keeps a short line
    // from taking commas from the next one.
    qsizetype end = at + key.size();
    while (end < reply.size() && reply[end] != u'\r' && reply[end] != u'\n') ++end;
    const QStringView line = QStringView(reply).first(end);
    // Positions of the first five commas, counted from the key's opening quote, so a comma inside
    // a key such as "A,B" is counted too.
    qsizetype c[5];
    for (int k = 0; k < 5; ++k) {
        c[k] = line.indexOf(u',', k == 0 ? at : c[k - 1] + 1);
        if (c[k] < 0) return false;
        if (k == 1) {
            // The price is the text between the first and second commas. It is written before the
            // later commas are checked, which is why a line cut early can change the price but not
            // the change.
            price = line.sliced(c[0] + 1, c[1] - c[0] - 1).toString();
            const qsizetype dot = price.indexOf(u'.');
            // For example, "12.3456" has its dot at 2 and four decimals, more than two, so
            // truncate(5) leaves "12.34". "12.3" and "12" are left as they are.
            if (dot >= 0 && price.size() - dot - 1 > 2) price.truncate(dot + 3);
        }
    }
    // The change field lies between the fourth and fifth commas.
    const QStringView field = line.sliced(c[3] + 1, c[4] - c[3] - 1);
    change = field.startsWith(u'-') || field.startsWith(u'+') ? field.toString() : QStringLiteral("0.0");
    // The result follows whether numeric_value of the price is non-zero; the parse rows with price
    // 0.00 and N/A both give false.
    return numeric_value(price) != 0;
}

} // namespace

// Replies made of symbols in quotes in any case, other signs that are some letter in
// some case (the Kelvin sign, the long s, a dotted capital I), commas, line ends and
// prices: every symbol reads the same out of one reading of the reply as out of a search
// of its own, and each key is found where QString finds it.
void TestMarketFetch::many_symbols_read_as_one_by_one() {
    // Awkward symbols: empty, a blank, a comma, a quote, CR, a null character, one outside the
    // basic plane, and the Kelvin sign.
    const QStringList symbols = {"IBM", "ibm", "KS", "ks", "A", "AB", "I", "S1", "", " ", "A,B", "A\"B", "\u00c4B",
                                 "\U0001F600", "\u212AS", "NONE", "A\rB", QString(QChar(0))};
    const QStringList pieces = {"\"", "\"", "\"", ",", ",", ",", "\r\n", "\n", "\r", "IBM", "ibm", "iBm", "KS",
                                "\u212As", "k\u017F", "\u0130", "i", "A", "a", "B", "S1", "s1", "\u00e4b", "\u00c4B",
                                "\U0001F600", "12.345", "-0.5", "+1", "0", ".", " ", "N/A",
                                // Whole lines, and lines that end too early.
                                "\"ibm\",12.345,\"3/14/2026\",\"4:00pm\",+0.25,1\r\n", "\"\u212As\",1,2,3,-4,5\n",
                                "\"A\",0,1,2,3,4\n", "\"a\rb\",1,2,3,4,5\n", QString(QChar(0)), "\"S1\",7.1,,,,\r", "\"a,b\",2,3,4,5,6,7\n", "\"AB\",9,9\n"};
    // A fixed seed, so every run builds the same replies and a failing case can be repeated.
    QRandomGenerator random(36);
    int priced = 0;
    for (int round = 0; round < 3000; ++round) {
        QString reply;
        // 0 to 59 pieces. The three quotes and three commas in the list make keys and fields
        // frequent.
        for (int i = int(random.bounded(60)); i > 0; --i) reply += pieces[int(random.bounded(int(pieces.size())))];
        QStringList asked;
        // One to six symbols, picked with repeats allowed, so the same symbol can be asked twice.
        for (int i = 1 + int(random.bounded(6)); i > 0; --i) asked << symbols[int(random.bounded(int(symbols.size())))];
        // One QuoteCsv per reply and asked list. Every read must match one_by_one, including
        // outputs left untouched.
        const QuoteCsv quotes(reply, asked);
        for (const QString& symbol : asked) {
            QString price = "old", change = "oldc", expected_price = "old", expected_change = "oldc";
            const bool expected = one_by_one(symbol, reply, expected_price, expected_change);
            priced += expected;
            const QString where = symbol + u'|' + reply;
            QVERIFY2(quotes.read(symbol, price, change) == expected, qPrintable(where));
            QVERIFY2(price == expected_price && change == expected_change, qPrintable(where));
        }
        QStringList keys;
        // These keys keep the symbol's case as given. find_quoted must return for each one what a
        // case-insensitive indexOf returns, -1 when it is absent.
        for (const QString& symbol : asked) keys << u'"' + symbol + u'"';
        const QList<qsizetype> found = find_quoted(reply, keys);
        for (qsizetype k = 0; k < keys.size(); ++k)
            QVERIFY2(found[k] == reply.indexOf(keys[k], 0, Qt::CaseInsensitive), qPrintable(keys[k] + u'|' + reply));
    }
    // Over 100 priced reads shows that enough rounds reached a whole line, not only misses.
    QVERIFY2(priced > 100, qPrintable(QString::number(priced)));
}

// Keys between quotes made of letters that are one another in some case (or only look so),
// in replies of the same letters, quotes and commas: each key is found where QString
// finds it, also where a key holds quotes, where the reply is longer than 500 characters
// (QString searches otherwise there) and where a text is not well-formed UTF-16.
void TestMarketFetch::quoted_keys_found_where_qstring_finds_them_data() {
    QTest::addColumn<QStringList>("letters");
    QTest::newRow("kelvin sign, long s") << QStringList{"K", "k", "\u212A", "S", "s", "\u017F", "t"};
    QTest::newRow("turkish i") << QStringList{"I", "i", "\u0130", "\u0131", "i\u0307"};
    QTest::newRow("greek sigma and iota") << QStringList{"\u03A3", "\u03C3", "\u03C2", "\u0390", "\u1FD3", "\u0345", "\u03B9", "\u0399"};
    QTest::newRow("sharp s") << QStringList{"\u00DF", "\u1E9E", "S", "s", "ss"};
    QTest::newRow("latin-1, micro sign") << QStringList{"\u00C4", "\u00E4", "\u00FF", "\u0178", "\u00B5", "\u039C", "\u03BC", "A"};
    QTest::newRow("cherokee, armenian ligature") << QStringList{"\u13A0", "\uAB70", "\u13F8", "\u13F0", "\u0587", "\u0535", "\u0565"};
    QTest::newRow("beyond the basic plane")
        << QStringList{"\U00010400", "\U00010428", "\U0001E900", "\U0001E922", "\U0001F600", "\U00020061", "a", "A"};
    QTest::newRow("quotes inside keys") << QStringList{"\"", "\"", "a", "A", "\u212A", "k", ""};
    QTest::newRow("lone surrogates")
        << QStringList{QString(QChar(0xD801)), QString(QChar(0xDC00)), QString(QChar(0xDC28)), "\U00010400", "\U00010428", "a", "A"};
}

void TestMarketFetch::quoted_keys_found_where_qstring_finds_them() {
    QFETCH(QStringList, letters);
    // The letters plus three quotes and a comma, so quotes come up often.
    const QStringList pieces = letters + QStringList{"\"", "\"", "\"", ","};
    QRandomGenerator random(40);
    auto any = [&](const QStringList& from) { return from[int(random.bounded(int(from.size())))]; };
    for (int round = 0; round < 1500; ++round) {
        // Every third round starts with 520 'x', taking the reply past the 500-character length
        // named above.
        QString reply = round % 3 == 0 ? QString(520, u'x') : QString();
        for (int i = int(random.bounded(40)); i > 0; --i) reply += any(pieces);
        QStringList keys;
        // Six keys of zero to three letters between quotes. A key with no letters is just "".
        for (int k = 0; k < 6; ++k) {
            QString key = "\"";
            for (int i = int(random.bounded(4)); i > 0; --i) key += any(letters);
            keys << key + u'"';
        }
        // Texts of the reply itself from one quote to another, in other cases.
        for (int k = 0; k < 4; ++k) {
            // From a random position, find a quote; then find a later quote, skipping zero to two
            // characters after the first one.
            const qsizetype from = reply.indexOf(u'"', random.bounded(int(reply.size()) + 1));
            const qsizetype to = from < 0 ? -1 : reply.indexOf(u'"', from + 1 + random.bounded(3));
            if (to < 0) continue;
            const QString text = reply.sliced(from, to - from + 1);
            // The slice itself, then its upper, lower and case-folded forms.
            keys << (k == 0 ? text : k == 1 ? text.toUpper() : k == 2 ? text.toLower() : text.toCaseFolded());
        }
        const QList<qsizetype> found = find_quoted(reply, keys);
        for (qsizetype k = 0; k < keys.size(); ++k)
            QVERIFY2(found[k] == reply.indexOf(keys[k], 0, Qt::CaseInsensitive), qPrintable(keys[k] + u'|' + reply));
    }
}

// Replies and symbols at their costliest, read as the entry list reads every symbol (the
// fetch, which looks for the symbols in the reply, then one reading for all of them),
// against plain ones as long: every text between two quotes one letter long, as the
// symbols are; symbols outside ASCII; symbols holding a quote.
void TestMarketFetch::symbols_read_at_the_cost_of_a_plain_reply_data() {
    QTest::addColumn<QStringList>("plain_symbols");
    QTest::addColumn<QByteArray>("plain_unit");
    QTest::addColumn<QStringList>("symbols");
    QTest::addColumn<QByteArray>("unit");
    // A whole quote line whose symbol, OTHER, matches none of the asked symbols.
    const QByteArray line = "\"OTHER\",84.50,\"3/14/2026\",\"4:00pm\",-0.31,1,2,3,4\r\n";
    QStringList letters, ascii, outside, quoted;
    // letters holds A to J, ten symbols. ascii, outside and quoted each hold 104: every capital
    // paired with A to D, in plain form, with the first letter moved up by 0x80, and with a quote
    // between the two letters.
    for (char16_t c = u'A'; c <= u'Z'; ++c) {
        if (c < u'K') letters << QString(QChar(c));
        for (char16_t d = u'A'; d < u'E'; ++d) {
            ascii << QString(QChar(c)) + QChar(d);
            outside << QString(QChar(char16_t(c + 0x80))) + QChar(d);  // Latin-1: Á, Â ...
            quoted << QString(QChar(c)) + u'"' + QChar(d);
        }
    }
    // The costly reply repeats "a",: a text one letter long between every pair of quotes, like the
    // one-letter symbols asked.
    QTest::newRow("one letter between quotes") << letters << line << letters << QByteArray("\"a\",");
    QTest::newRow("symbols outside ascii") << ascii << line << outside << line;
    QTest::newRow("symbols holding a quote") << ascii << QByteArray("\"a\",") << quoted << QByteArray("\"a\",");
}

void TestMarketFetch::symbols_read_at_the_cost_of_a_plain_reply() {
    QFETCH(QStringList, plain_symbols);
    QFETCH(QByteArray, plain_unit);
    QFETCH(QStringList, symbols);
    QFETCH(QByteArray, unit);
    // Both bodies are about 1 MiB, whole repeats of their units.
    const QByteArray plain = plain_unit.repeated((1 << 20) / plain_unit.size());
    const QByteArray hostile = unit.repeated((1 << 20) / unit.size());
    FakeHttp http;
    const Growth g = measure_growth(
        [&](bool large) {
            const QStringList& asked = large ? symbols : plain_symbols;
            // As the entry list reads: one fetch of all the asked symbols joined by commas, then
            // one QuoteCsv, then a read for each symbol.
            const QuoteCsv quotes(get_one_quote(&http, asked.join(u',')), asked);
            QString price, change;
            for (const QString& symbol : asked) quotes.read(symbol, price, change);
        },
        3,
        [&](bool large) {
            http.replies.clear();
            // Before each run, both hosts get the same body again, so the text read does not
            // depend on which host answered.
            http.replies << Reply(large ? hostile : plain) << Reply(large ? hostile : plain);
        });
    // About 1 to 4 now (under the sanitizers too); 20, 170 and 47 before.
    QVERIFY2(g.ratio() < 8, qPrintable(g.text()));
}

// Accepted: a name, a name or IPv4 address with a port, and a bracketed IPv6 address with a port.
// Refused: a scheme, a path, a user part, a blank, an empty port, and ports 0 and 65536, which lie
// outside 1 to 65535.
void TestMarketFetch::host_forms_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("name") << "quotes.example.org" << true;
    QTest::newRow("name and port") << "localhost:8080" << true;
    QTest::newRow("IPv4 and port") << "127.0.0.1:65535" << true;
    QTest::newRow("IPv6 and port") << "[::1]:8000" << true;
    QTest::newRow("with a scheme") << "http://quotes.example.org" << false;
    QTest::newRow("with a path") << "quotes.example.org/d" << false;
    QTest::newRow("port 0") << "localhost:0" << false;
    QTest::newRow("port too large") << "localhost:65536" << false;
    QTest::newRow("empty port") << "localhost:" << false;
    QTest::newRow("blank inside") << "quotes example" << false;
    QTest::newRow("user part") << "me@quotes.example.org" << false;
}

// QTEST compares the result with the row's "accepted" column.
void TestMarketFetch::host_forms() {
    QFETCH(QString, text);
    QTEST(service_hosts::is_host_and_port(text), "accepted");
}

// Runs the tests without a GUI application. The moc include is needed because the Q_OBJECT class
// is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestMarketFetch)
#include "tst_market_fetch.moc"

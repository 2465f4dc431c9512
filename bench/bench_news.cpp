// Headline feeds and the quotes window: parse_news of a 50-item feed and of 5 MB feeds,
// and one refresh of ten quotes against a server on 127.0.0.1, less the reply time; then
// replies of hostile shapes at the transport's 10 MiB limit, each read as the window gets
// it (decode_feed and parse_news), and fetched by the News window from a canned transport
// (the fetch, the rows filled and the window painted once): median time and the peak of
// resident memory above what the process held before.
// Runs offscreen: QT_QPA_PLATFORM=offscreen bench_news [feeds | feed NAME | read NAME]
//   feeds: the hostile replies only; feed NAME: that reply once, read and in the window;
//   read NAME: that reply read once, with no window made (for /usr/bin/time -v).
#include "bench/bench_support.h"
#include "core/core.h"
#include "core/text_helpers.h"
#include "core/market_fetch.h"
#include "market/market_windows.h"
#include "market/news.h"
#include "market/news_parse.h"
#include "market/quotes.h"
#include "platform/qt_platform.h"
#include "shell/shell.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace {

using qb::bench::filled;
using qb::bench::timed_runs;

// Each description repeats a 75-character phrase until it reaches at least description_chars;
// feed(50, 300) gets exactly four phrases. The entity references in the phrase and the title give
// parse_news something to decode, and the item number goes into both the title and the link.
QString feed(int items, int description_chars) {
    const QString words = QStringLiteral("Shares &amp; bonds rose &lt;sharply&gt; as the &quot;market&quot; cheered. ");
    QString description;
    while (description.size() < description_chars) description += words;
    QString f = QStringLiteral("<?xml version=\"1.0\"?>\r\n<rss><channel>\r\n");
    for (int i = 1; i <= items; ++i)
        f += QStringLiteral("<item>\r\n<title>Headline %1 &amp; more</title>\r\n<link>http://news.example.com/%1</link>\r\n"
                            "<description>").arg(i) +
             description +
             QStringLiteral("</description>\r\n<pubDate>Thu, 18 Aug 2005 16:30:00 GMT</pubDate>\r\n</item>\r\n");
    return f + QStringLiteral("</channel></rss>\r\n");
}


// Answers every request at once with ten quote lines.
class QuoteServer : public QObject {
public:
    // Listens on any free local port. The reply is built once: ten lines for symbols S0 to S9,
    // priced 10.25 up to 19.25.
    QuoteServer() {
        server.listen(QHostAddress::LocalHost);
        QByteArray body;
        for (int i = 0; i < 10; ++i)
            body += "\"S" + QByteArray::number(i) + "\",1" + QByteArray::number(i) + ".25,\"8/18/2005\",\"4:00pm\",+0.10,1,2,3,4\r\n";
        reply = "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
        connect(&server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = server.nextPendingConnection()) {
                connect(s, &QTcpSocket::readyRead, s, [this, s] {
                    // Writes the reply only when the bytes read in one go hold the blank line that
                    // ends the request header.
                    if (!s->readAll().contains("\r\n\r\n")) return;
                    s->write(reply);
                    s->disconnectFromHost();
                });
                connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
    }
    QTcpServer server;
    QByteArray reply;
};

class LoopbackHttp : public qb::HttpTransport {
public:
    // Every request goes to the local server, whatever host it names. The rewritten URL is kept so
    // the bench can repeat exactly the request the window made.
    std::optional<QByteArray> get(const QUrl& url) override {
        QUrl local = url;
        local.setHost(QStringLiteral("127.0.0.1"));
        local.setPort(port);
        last = local;
        return real.get(local);
    }
    qb::QtHttpTransport real;
    quint16 port = 0;
    QUrl last;
};


// ---- replies of hostile shapes ----

// The transport's limit: a longer reply is refused before it is read.
constexpr qsizetype kReplyLimit = 10 * 1024 * 1024;

// name is what feed NAME and read NAME match, and content_type is empty unless a charset is named.
// body is a generator, so a reply is built only when its shape is measured.
struct Hostile {
    const char* name;
    QByteArray content_type;
    std::function<QByteArray()> body;
};

// head, then unit over and over (or unit(i) for the i-th), then tail: at most the limit.
QByteArray at_limit(const QByteArray& head, const std::function<QByteArray(qsizetype)>& unit, const QByteArray& tail) {
    // With the limit as the cap, every reply of this kind stays within what the transport accepts.
    return filled(head, unit, kReplyLimit, tail);
}
QByteArray at_limit(const QByteArray& head, const QByteArray& unit, const QByteArray& tail) {
    return filled(head, unit, kReplyLimit, tail);
}

// kDescHead opens a single item up to its description, and kDescEnd closes it with a date and ends
// the channel. A repeated description unit therefore fills one item, as a title unit does with
// kTitleEnd.
const QByteArray kRss = "<?xml version=\"1.0\"?>\r\n<rss><channel>\r\n";
const QByteArray kEnd = "</channel></rss>\r\n";
const QByteArray kTitleEnd = "</title></item>" + kEnd;
const QByteArray kDescHead = kRss + "<item><title>T</title><link>http://x.example/</link><description>";
const QByteArray kDescEnd = "</description><pubDate>Thu, 18 Aug 2005 16:30:00 GMT</pubDate></item>" + kEnd;

// Gives a name of its own to each index: 12 gives "&q12;", and with the "&amp;q" prefix it gives
// "&amp;q12;".
QByteArray names_once(qsizetype i, const char* prefix = "&q", const char* suffix = ";") {
    return prefix + QByteArray::number(i) + suffix;
}

std::vector<Hostile> hostile_feeds() {
    // desc and title return generators that repeat a fixed unit inside one item's description or
    // title, up to the limit.
    const auto desc = [](const QByteArray& unit) { return [unit] { return at_limit(kDescHead, unit, kDescEnd); }; };
    const auto title = [](const QByteArray& unit) {
        return [unit] { return at_limit(kRss + "<item><title>", unit, kTitleEnd); };
    };
    return {
        // Made-up names, each once.
        {"names once, description", {}, [] { return at_limit(kDescHead, [](qsizetype i) { return names_once(i); }, kDescEnd); }},
        {"names once, title", {}, [] { return at_limit(kRss + "<item><title>", [](qsizetype i) { return names_once(i); }, kTitleEnd); }},
        {"names once, link", {}, [] {
             return at_limit(kRss + "<item><title>T</title><link>", [](qsizetype i) { return names_once(i); }, "</link></item>" + kEnd);
         }},
        {"names once, escaped", {}, [] { return at_limit(kDescHead, [](qsizetype i) { return names_once(i, "&amp;q"); }, kDescEnd); }},
        {"names once, in CDATA", {}, [] {
             return at_limit(kDescHead + "<![CDATA[", [](qsizetype i) { return names_once(i); }, "]]>" + kDescEnd);
         }},
        {"names once, many items", {}, [] {
             // Here each unit is a whole item, so the count of items grows with the reply.
             return at_limit(kRss, [](qsizetype i) { return "<item><title>&q" + QByteArray::number(i) + ";</title></item>"; }, kEnd);
         }},
        {"known names, description", {}, desc("&eacute;&nbsp;&rsquo;&hellip;")},
        {"known names, title", {}, title("&eacute;&nbsp;&rsquo;&hellip;")},
        {"XML's five, description", {}, desc("&amp;&lt;&gt;&quot;&apos;")},
        {"numeric references", {}, desc("&#x1F4C8;&#146;&#8217;&#39;")},
        {"numbers too large", {}, desc("&#99999999999999999999;")},
        {"one number of 10 MB", {}, [] { return at_limit(kDescHead + "&#", "9", ";" + kDescEnd); }},
        {"long names", {}, desc("&abcdefghijklmnopqrstuvwxyzabcde;")},
        {"one name of 10 MB", {}, [] { return at_limit(kDescHead + "&", "a", ";" + kDescEnd); }},
        {"ampersands alone", {}, desc("&")},
        {"ampersands alone, title", {}, title("&")},
        {"names without semicolons", {}, desc("&eacute ")},
        {"CDATA sections", {}, desc("<![CDATA[a]]>")},
        {"CDATA sections, title", {}, title("<![CDATA[a]]>")},
        {"CDATA openings", {}, desc("<![CDATA[")},
        {"escaped tags", {}, desc("&lt;b&gt;")},
        {"escaped blocks", {}, desc("&lt;p&gt;")},
        {"tags", {}, desc("<b>")},
        {"lone signs", {}, desc("&lt;")},
        {"lone signs as written", {}, desc("< ")},
        {"comments never closed", {}, desc("&lt;!--")},
        {"tag openings", {}, desc("&lt;a ")},
        {"white space", {}, desc(" \r\n\t")},
        {"C1 controls", {}, desc("\xC2\x85")},
        {"C1 controls, title", {}, title("\xC2\x92")},
        {"tiny items", {}, [] { return at_limit(kRss, "<item></item>", kEnd); }},
        {"tiny items with parts", {}, [] {
             // Every item carries every part, each nearly empty, so the cost per item is set by
             // the number of items rather than by their text.
             return at_limit(kRss, "<item><title></title><link>l</link><description>d</description>"
                                   "<pubDate>Thu, 18 Aug 2005 16:30:00 GMT</pubDate></item>", kEnd);
         }},
        {"items never closed", {}, [] { return at_limit(kRss, "<item><title>Cut</title>", kEnd); }},
        {"item-like tags", {}, [] { return at_limit(kRss, "<itemx>", kEnd); }},
        {"item tags with blanks", {}, [] { return at_limit(kRss, "<item a<item b>", kEnd); }},
        {"title openings", {}, [] { return at_limit(kRss + "<item>", "<title>", "</item>" + kEnd); }},
        {"date of many words", {}, [] {
             return at_limit(kRss + "<item><title>T</title><pubDate>", "a ", "</pubDate></item>" + kEnd);
         }},
        {"date of many commas", {}, [] {
             return at_limit(kRss + "<item><title>T</title><pubDate>", ",", "</pubDate></item>" + kEnd);
         }},
        {"bytes that are not UTF-8", {}, desc("\x80")},
        {"bytes that are not UTF-8, mixed", {}, desc("a\xE9")},
        {"Windows code page by name", "text/xml; charset=windows-1252", desc("\x92")},
        {"Shift_JIS by name", "text/xml; charset=Shift_JIS", desc("\x82\xa0")},
        {"GB18030 by name", "text/xml; charset=GB18030", desc("\x81\x30\x81\x30")},
        {"UTF-16 by its first bytes", {}, [] {
             // Half the limit in Latin-1 characters becomes their UTF-16 code units in the
             // machine's byte order, two bytes each, so the reply is at most the limit.
             const QString text =
                 QString::fromLatin1(filled(kDescHead, "&q;", kReplyLimit / 2, kDescEnd));
             return QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
         }},
    };
}

// Headlines from the one reply given; a quote for every symbol.
class CannedHttp : public qb::HttpTransport {
public:
    std::optional<QByteArray> get(const QUrl& url) override {
        // Only paths starting with /rss get the canned reply; everything else gets the single
        // quote line.
        if (url.path().startsWith(QStringLiteral("/rss"))) return body;
        return QByteArray("\"IBM\",84.50,\"8/18/2005\",\"4:00pm\",-0.31,1,2,3,4\r\n");
    }
    std::optional<QByteArray> get_with_type(const QUrl& url, QByteArray& type) override {
        // The window's fetch sees the same content type as the direct read in measure_feed, so
        // both decode alike.
        type = content_type;
        return get(url);
    }
    QByteArray body, content_type;
};

struct FeedFigures {
    // −1 marks a figure not measured; the window's figures stay so in read mode, where there is no
    // window.
    double read_ms = -1, read_mb = -1, window_ms = -1, window_mb = -1;
    int items = 0;
};

// The reply read as the window reads it; then, when there is a window, fetched, shown and
// painted by it. Times are medians of runs after one that measures the memory; with one
// run, the time is that run's.
FeedFigures measure_feed(const Hostile& shape, qb::News* news, CannedHttp& http, int runs) {
    FeedFigures f;
    // The body is built before any timing, so generating the reply is not counted.
    http.body = shape.body();
    http.content_type = shape.content_type;
    const auto read = [&] {
        qb::NewsParseState state;
        qb::parse_news(state, qb::decode_feed(http.body, http.content_type), "IBM");
        f.items = state.news_record.item_count;
    };
    const auto in_window = [&] {
        news->Symbol->setText(QStringLiteral("IBM"));
        news->getnews->click();
        // Grabbing makes the window paint once, so the rows filled are also drawn in the time.
        news->grab();
    };
    // One run records the memory peak. With more than one run asked for, the time is the median of
    // that many further runs; otherwise it is the time of the memory run.
    const auto measured = [&](const std::function<void()>& run, double& time, double& memory) {
        const qb::bench::Runs once = timed_runs(1, run, {}, true);
        memory = once.peak;
        time = runs > 1 ? timed_runs(runs, run).median() : once.first();
    };
    measured(read, f.read_ms, f.read_mb);
    if (news) measured(in_window, f.window_ms, f.window_mb);
    return f;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    const QString only = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();

    if (!mode.isEmpty()) {
        // feed and read select one reply by name. read builds no Core or Shell, so news stays null
        // and only the read is measured.
        const bool one = mode == u"feed" || mode == u"read";
        if (mode != u"feeds" && !one) return std::fprintf(stderr, "usage: bench_news [feeds | feed NAME | read NAME]\n"), 2;
        QTemporaryDir dir;
        qb::bench::QuietPlatform quiet;
        CannedHttp http;
        qb::Platform& platform = quiet.platform;
        platform.http = &http;
        // Reading alone makes no window, so that a whole process's figure is the reader's.
        std::unique_ptr<qb::Core> core;
        std::unique_ptr<qb::Shell> shell;
        qb::News* news = nullptr;
        if (mode != u"read") {
            core = std::make_unique<qb::Core>(dir.path(), platform);
            core->init_blank_entry();
            shell = std::make_unique<qb::Shell>(*core);
            qb::register_market_windows(*shell);
            news = shell->window_as<qb::News>(QStringLiteral("News"));
            news->show();
        }
        bool found = false;
        std::printf("%-34s %9s %8s %6s %10s %9s\n", "reply (10 MiB at most)", "read ms", "read MB", "items", "window ms",
                    "window MB");
        for (const Hostile& shape : hostile_feeds()) {
            if (one && only != QLatin1String(shape.name)) continue;
            found = true;
            // A single named reply runs once; the full list runs three times for each median.
            const FeedFigures f = measure_feed(shape, news, http, one ? 1 : 3);
            const QByteArray window_ms = news ? QByteArray::number(f.window_ms, 'f', 1) : QByteArray("-");
            const QByteArray window_mb = news ? qb::bench::mb_text(f.window_mb) : QByteArray("-");
            std::printf("%-34s %9.1f %8s %6d %10s %9s\n", shape.name, f.read_ms, qb::bench::mb_text(f.read_mb).constData(),
                        f.items, window_ms.constData(), window_mb.constData());
            // Flushing prints each row as soon as it is measured, since the larger replies take a
            // while.
            std::fflush(stdout);
        }
        // An unknown name prints every name and exits 2, as bad usage does.
        if (!found) {
            std::fprintf(stderr, "no reply of that name; the names are:\n");
            for (const Hostile& shape : hostile_feeds()) std::fprintf(stderr, "  %s\n", shape.name);
            return 2;
        }
        return 0;
    }

    qb::NewsParseState state;
    const QString fifty = feed(50, 300);
    // 5 MiB divided by 520 gives 10,082 items of 300-character descriptions. The large feed gives
    // each of its 35 descriptions 149,796 characters, which the 75-character phrase rounds up to
    // 149,850.
    const QString many_small = feed(5 * 1024 * 1024 / 520, 300);
    const QString few_large = feed(35, 5 * 1024 * 1024 / 35);
    // The same state is reused for every run of every feed.
    const qb::bench::Runs fifty_runs = timed_runs(200, [&] { qb::parse_news(state, fifty, "IBM"); });
    const qb::bench::Runs small_runs = timed_runs(20, [&] { qb::parse_news(state, many_small, "IBM"); });
    const qb::bench::Runs large_runs = timed_runs(10, [&] { qb::parse_news(state, few_large, "IBM"); });

    QuoteServer server;
    LoopbackHttp http;
    http.port = server.server.serverPort();
    QTemporaryDir dir;
    qb::bench::QuietPlatform quiet;
    qb::Platform& platform = quiet.platform;
    platform.http = &http;
    qb::bench::Runs reply_runs, refresh_runs;
    {
        qb::Core core(dir.path(), platform);
        core.init_blank_entry();
        for (int i = 0; i < 10; ++i) core.quotes += qb::make_tag(QStringLiteral("quote%1").arg(i + 1), QStringLiteral("S%1").arg(i));
        // The count tag is put in front of the ten quoteN tags, naming symbols S0 to S9.
        core.quotes = qb::make_tag("numquotes", "10") + core.quotes;
        qb::Shell shell(core);
        qb::register_market_windows(shell);
        auto* quotes = shell.window_as<qb::Quotes>(QStringLiteral("Quotes"));
        quotes->show();
        // Read after the window is shown, last holds the URL the transport was most recently
        // given.
        const QUrl request = http.last;
        // Fifty GETs straight on the real transport give the reply time that is subtracted below.
        reply_runs = timed_runs(50, [&] { http.real.get(request); });
        refresh_runs = timed_runs(50, [&] { quotes->quote->click(); });
        // S9's price from the server is 19.25; any other text is reported, but the bench goes on.
        if (quotes->Price[9]->text() != "19.25") std::fprintf(stderr, "unexpected quote: %s\n", qPrintable(quotes->Price[9]->text()));
    }

    std::printf("parse_news, 50 items (%lld KB):           median %8.3f ms, best %8.3f ms\n",
                (long long)(fifty.size() / 1024), fifty_runs.median(), fifty_runs.best());
    std::printf("parse_news, 5 MB in %d small items:     median %8.3f ms, best %8.3f ms\n",
                int(5 * 1024 * 1024 / 520), small_runs.median(), small_runs.best());
    std::printf("parse_news, 5 MB in 35 large items:       median %8.3f ms, best %8.3f ms\n", large_runs.median(),
                large_runs.best());
    std::printf("quote reply alone (one GET, 10 symbols):  median %8.3f ms, best %8.3f ms\n", reply_runs.median(),
                reply_runs.best());
    std::printf("quotes refresh of 10 symbols:             median %8.3f ms, best %8.3f ms\n", refresh_runs.median(),
                refresh_runs.best());
    // The difference of the two medians estimates the window's own share of a refresh.
    std::printf("refresh beyond the reply time:            median %8.3f ms\n",
                refresh_runs.median() - reply_runs.median());
    return 0;
}

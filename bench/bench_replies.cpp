// Service replies at the size the transport lets through (10 MiB), in the shapes that cost
// their readers most, each read as its window reads it: a price-history reply from the
// transport into the chart's points; a quote reply into one symbol's price (the entry
// editor, the research fields, the news window), into the quotes window's ten slots, into
// every entry of a journal of 2,000 entries with 500 symbols (the entry list's Quotes
// button, from the fetch to the quotes shown), and, for symbols of other shapes, into each
// of many symbols as the entry list reads them (the fetch, then one reading for all).
// Each shape: best and median of its runs (one run for a shape over 5 s, three over 1 s,
// else five), and the peak of resident memory above what the process held before its
// first run (a shape after others may reuse their freed memory: run one shape a process
// for its memory figure).
//   bench_replies            every shape
//   bench_replies NAME...    the shapes whose names contain one of the words
// Runs offscreen unless QT_QPA_PLATFORM says otherwise.
#include "bench/bench_support.h"
#include "core/core.h"
#include "core/market_fetch.h"
#include "core/platform_api.h"
#include "journal/title.h"
#include "market/price_history.h"
#include "market/quote_reply.h"
#include "shell/shell.h"
#include "shell/startup.h"

#include <QApplication>
#include <QPushButton>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// Just under the transport's limit of 10 MiB.
constexpr qsizetype kReplyBytes = 10 * 1024 * 1024 - 4096;

class ReplyHttp : public qb::HttpTransport {
public:
    std::optional<QByteArray> get(const QUrl&) override { return reply; }
    QByteArray reply;
};

// head, then unit repeated up to size bytes.
QByteArray at_limit(const QByteArray& head, const QByteArray& unit, qsizetype size = kReplyBytes) {
    return qb::bench::filled(head, unit, size);
}

// Lines made by line(i) up to the reply size.
QByteArray lines(const QByteArray& head, const std::function<QByteArray(int)>& line) {
    return qb::bench::filled(head, [&](qsizetype i) { return line(int(i)); }, kReplyBytes);
}

enum class Reader { History, OneQuote, QuotesWindow, EntryList, ManyQuotes };

struct Shape {
    const char* name;
    Reader reader;
    std::function<QByteArray()> reply;  // made only when the shape runs
    QStringList symbols = {};           // the quotes window's (S0 to S9 when none) or ManyQuotes'
};

const QByteArray kOtherLine = "\"OTHER\",84.50,\"8/18/2005\",\"4:00pm\",-0.31,1,2,3,4\r\n";

// A to J.
QStringList ten_letters() {
    QStringList symbols;
    for (char c = 'A'; c <= 'J'; ++c) symbols << QString(QChar::fromLatin1(c));
    return symbols;
}

// count symbols of two characters: a capital of first (from the 26 letters on), then a
// capital or a digit, with between them a quote when quoted.
QStringList two_character_symbols(int count, char16_t first, bool quoted) {
    const QString second = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
    QStringList symbols;
    for (int i = 0; i < count; ++i)
        symbols << QChar(char16_t(first + i / second.size())) + QString(quoted ? "\"" : "") + second[i % second.size()];
    return symbols;
}

const QByteArray kHeading = "Date,Open,High,Low,Close,Volume,Adj Close\n";

std::vector<Shape> shapes() {
    auto iso_day = [](int i) { return QDate(2026, 3, 13).addDays(-(i % 40000)).toString(Qt::ISODate).toLatin1(); };
    auto short_day = [](int i) {
        const QDate d = QDate(2026, 3, 13).addDays(-(i % 40000));
        return QByteArray::number(d.month()) + '/' + QByteArray::number(d.day()) + '/' + QByteArray::number(d.year());
    };
    const QByteArray blanks_80(80, ' ');
    const QByteArray tail = ",1,2,0.5,1,100,9.5\n";
    return {
        // The two replies as they were found: 1.6 million lines of 1/1/1 (9.6 MB), and 9.6 MB of commas.
        {"history: 1/1/1 lines", Reader::History, [=] { return kHeading + QByteArray("1/1/1\n").repeated(1600000); }},
        {"history: commas only", Reader::History, [=] { return kHeading + QByteArray(9600000, ','); }},
        {"history: one line of fields", Reader::History, [=] { return at_limit(kHeading, "1,"); }},
        {"history: lines of 60 fields", Reader::History,
         [=] { return lines(kHeading, [&](int i) { return iso_day(i) + QByteArray(",1").repeated(59) + '\n'; }); }},
        {"history: blank lines", Reader::History, [=] { return at_limit(kHeading, "\n"); }},
        {"history: lines of blanks and CR", Reader::History, [=] { return at_limit(kHeading, "   \r\n"); }},
        {"history: 1/1/1 with six fields", Reader::History, [=] { return at_limit(kHeading, "1/1/1" + tail); }},
        {"history: first field of 100 blanks and digits", Reader::History,
         [=] { return at_limit(kHeading, QByteArray("1 ").repeated(50) + tail); }},
        {"history: date, 80 blanks, x", Reader::History, [=] { return at_limit(kHeading, "3/13/2026" + blanks_80 + 'x' + tail); }},
        {"history: first field of 200 letters", Reader::History, [=] { return at_limit(kHeading, QByteArray(200, 'x') + tail); }},
        {"history: days, ISO dates", Reader::History, [=] { return lines(kHeading, [&](int i) { return iso_day(i) + tail; }); }},
        {"history: days, locale's dates", Reader::History, [=] { return lines(kHeading, [&](int i) { return short_day(i) + tail; }); }},
        {"history: days, dates and times", Reader::History,
         [=] { return lines(kHeading, [&](int i) { return short_day(i) + " 4:00:00 PM" + tail; }); }},
        {"quote: no such symbol", Reader::OneQuote,
         [=] { return at_limit("\"OTHER\",84.50,\"8/18/2005\",\"4:00pm\",-0.31,1,2,3,4\r\n", "\"OTHER\",84.50,\"8/18/2005\",\"4:00pm\",-0.31,1,2,3,4\r\n"); }},
        {"quote: quotes only", Reader::OneQuote, [=] { return at_limit("\"IBM\",1.5,1,1,1,1\n", "\""); }},
        {"quote: the symbol's line of commas", Reader::OneQuote, [=] { return at_limit("\"IBM\"", ","); }},
        {"quotes window: none of ten symbols", Reader::QuotesWindow,
         [=] { return at_limit("", "\"OTHER\",84.50,\"8/18/2005\",\"4:00pm\",-0.31,1,2,3,4\r\n"); }},
        {"quotes window: quotes only", Reader::QuotesWindow, [=] { return at_limit("\"S0\",1.5,1,1,1,1\n", "\""); }},
        // Ten one-letter symbols in a reply of one letter between quotes: every text between
        // two quotes is one letter long, as the symbols are.
        {"quotes of A-J: \"a\", only", Reader::ManyQuotes, [=] { return at_limit("", "\"a\","); }, ten_letters()},
        {"quotes window: A-J, \"a\", only", Reader::QuotesWindow, [=] { return at_limit("", "\"a\","); }, ten_letters()},
        // Symbols outside ASCII (a Latin-1 capital, then a letter or digit), none in the reply.
        {"quotes of 900 non-ASCII symbols", Reader::ManyQuotes, [=] { return at_limit("", kOtherLine); },
         two_character_symbols(900, u'\u00c0', false)},
        {"quotes window: ten non-ASCII symbols", Reader::QuotesWindow, [=] { return at_limit("", kOtherLine); },
         two_character_symbols(10, u'\u00c0', false)},
        // Symbols holding a quote (A"B), their first letter all over the reply.
        {"quotes of 900 symbols holding a quote", Reader::ManyQuotes, [=] { return at_limit("", "\"a\","); },
         two_character_symbols(900, u'A', true)},
        // Symbols after a quote ("A): keys beginning with an empty text between quotes, in a
        // reply of quotes alone.
        {"quotes of \"A to \"Z: quotes only", Reader::ManyQuotes, [=] { return at_limit("", "\""); },
         [] {
             QStringList symbols;
             for (char c = 'A'; c <= 'Z'; ++c) symbols << QStringLiteral("\"") + QChar::fromLatin1(c);
             return symbols;
         }()},
        // The symbols asked for (and every other of the journal's) at the end of a long reply.
        {"entry list: the symbols after 10 MB", Reader::EntryList, [=] {
             QByteArray tail;
             for (int i = 0; i < 500; ++i) tail += "\"S" + QByteArray::number(i) + "\",12.50,\"8/18/2005\",\"4:00pm\",-0.31,1,2,3,4\r\n";
             return qb::bench::filled("", "\"OTHER\",84.50,\"8/18/2005\",\"4:00pm\",-0.31,1,2,3,4\r\n", kReplyBytes, tail);
         }},
    };
}

// The program started on a journal of 2,000 entries, kept for every run (and ended
// before the application object).
QTemporaryDir* g_folder = nullptr;
std::unique_ptr<qb::RunningProgram> g_program;

qb::RunningProgram* entry_list(const qb::Platform& platform) {
    if (!g_program) {
        qb::bench::make_journal(g_folder->path(), 2000);
        g_program = qb::Main(platform, g_folder->path(), [](qb::Shell& shell) { qb::register_journal_windows(shell); });
        if (!g_program) std::fprintf(stderr, "start-up refused\n"), std::exit(1);
    }
    return g_program.get();
}

void run_once(const Shape& s, ReplyHttp& http, const qb::Platform* platform) {
    switch (s.reader) {
    case Reader::History: {
        const QString reply = qb::get_hist_quote(&http, "ACME", QDate(2025, 3, 14), QDate(2026, 3, 14));
        qb::PriceHistory h;
        bool ok = false;
        h.parse_quote_data(reply, "ACME", ok);
        if (!ok) std::fprintf(stderr, "%s: not read\n", s.name);
        break;
    }
    case Reader::OneQuote: {
        const QString reply = qb::get_one_quote(&http, "IBM");
        QString price, change;
        qb::parse_quote_csv("IBM", reply, price, change);
        break;
    }
    case Reader::QuotesWindow: {
        QStringList symbols = s.symbols;
        for (int i = 0; symbols.isEmpty() && i < qb::kQuoteSlots; ++i) symbols << QStringLiteral("S%1").arg(i);
        const std::optional<QString> reply = qb::get_quotes_once(&http, symbols.join(u','));
        qb::QuoteList list;
        for (int i = 0; i < qb::kQuoteSlots; ++i) list[size_t(i)].symbol = symbols.value(i);
        if (reply) qb::parse_quote_reply(list, qb::kQuoteSlots - 1, *reply);
        break;
    }
    case Reader::ManyQuotes: {
        const QString reply = qb::get_one_quote(&http, s.symbols.join(u','));
        const qb::QuoteCsv quotes(reply, s.symbols);
        QString price, change;
        for (const QString& symbol : s.symbols) quotes.read(symbol, price, change);
        break;
    }
    case Reader::EntryList: {
        auto* title = entry_list(*platform)->shell->window_as<qb::Title>(QStringLiteral("Title"));
        title->quote_command->click();
        int priced = 0;
        for (const qb::SummaryEntry& e : qb::core().SummaryData) priced += !e.quote.isEmpty();
        if (priced != 2000) std::fprintf(stderr, "%s: %d priced\n", s.name, priced);
        break;
    }
    }
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    QTemporaryDir dir;
    qb::bench::QuietPlatform quiet;
    ReplyHttp http;
    qb::Platform& platform = quiet.platform;
    platform.http = &http;
    qb::Core core(dir.path(), platform);
    QTemporaryDir journal;
    g_folder = &journal;
    std::printf("%-48s %9s %9s %5s %9s\n", "shape (reply size)", "best ms", "median ms", "runs", "peak MB");
    for (Shape& s : shapes()) {
        bool chosen = argc < 2;
        for (int i = 1; i < argc; ++i) chosen = chosen || QByteArray(s.name).contains(argv[i]);
        if (!chosen) continue;
        http.reply = s.reply();
        if (s.reader == Reader::EntryList) entry_list(platform);
        const auto run = [&] { run_once(s, http, &platform); };
        qb::bench::Runs runs = qb::bench::timed_runs(1, run, {}, true);
        // A slow shape once; a fast one a few times more, for a steadier figure.
        const int more = runs.first() > 5000 ? 0 : runs.first() > 1000 ? 2 : 4;
        const qb::bench::Runs again = qb::bench::timed_runs(more, run);
        runs.times.insert(runs.times.end(), again.times.begin(), again.times.end());
        std::printf("%-48s %9.1f %9.1f %5zu %9s\n",
                    qPrintable(QStringLiteral("%1 (%2 MB)").arg(QLatin1String(s.name)).arg(http.reply.size() / 1e6, 0, 'f', 1)),
                    runs.best(), runs.median(), runs.times.size(), qb::bench::mb_text(runs.peak, 0).constData());
        std::fflush(stdout);
    }
    g_program.reset();
    return 0;
}

// The quotes window against a loopback quote service: each symbol in its own slot, error
// pages and cut replies, colours of the change, the list kept in the preferences.
#include "core/text_helpers.h"
#include "market/quote_reply.h"
#include "market/quotes.h"
#include "market_loopback.h"
#include "platform/window_helpers.h"
#include "support/growth.h"
#include "support/shown_boxes.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>

using namespace qb;
using namespace qb::test;

namespace {

// The opening text of every failed-fetch box. The replies rows add what follows it: the start of
// the reply, or a transport error. The shown boxes are then matched by prefix.
const QString kFailed = QStringLiteral("Error: Unable to Retreive Quote Data. Please Check Internet Connection.");

// Builds the tagged quote list that the preferences hold: a numquotes tag with the count, then
// quote1 to quoteN in the given order. For example, {"IBM", "MSFT"} gives numquotes 2, quote1 IBM
// and quote2 MSFT. An empty list gives an empty string, not a numquotes of 0, so a default fixture
// holds no list at all.
QString pref_list(const QStringList& symbols) {
    if (symbols.isEmpty()) return QString();
    QString t = make_tag("numquotes", QString::number(symbols.size()));
    for (int i = 0; i < symbols.size(); ++i) t += make_tag(QStringLiteral("quote%1").arg(i + 1), symbols[i]);
    return t;
}

// A quote service that knows every symbol but ZZZZ, answering in the order asked.
QByteArray service(const QByteArray& target) {
    // Each asked symbol gets one CSV line, in the order of the request. The price is 10 plus the
    // symbol's length, then .25: IBM gives 13.25, and MSFT and AAPL give 14.25. The change is
    // always +0.10. These are the values that the expected rows in this file use.
    QByteArray body;
    for (const QString& s : asked_symbols(target)) {
        const QByteArray sym = s.toLatin1();
        // ZZZZ gets a price of 0.00 with N/A in every other field. The tests expect the window to
        // report such a line as an invalid symbol.
        if (sym == "ZZZZ")
            body += "\"ZZZZ\",0.00,\"N/A\",\"N/A\",N/A,N/A,N/A,N/A,N/A\r\n";
        else
            body += "\"" + sym + "\"," + QByteArray::number(10 + sym.size()) + ".25,\"8/18/2005\",\"4:00pm\",+0.10,1,2,3,4\r\n";
    }
    return http_ok(body);
}

// A MarketFixture whose preferences hold `listed` before any window opens, and whose loopback
// server answers through service. A test may replace server.answer before calling open() or
// between fetches.
struct QuotesFixture : MarketFixture {
    QuotesFixture(const QStringList& listed = {}) {
        c().quotes = pref_list(listed);
        // Preferences are saved only for a non-empty list, so a default fixture leaves pref.dat
        // without any quote tags. unknown_symbol checks this later.
        if (!listed.isEmpty()) QVERIFY(c().save_preferences());
        // Tests set this to nullptr when the server should give no answer, as in the "hangs" row
        // and the failures after adding.
        server.answer = service;
    }
    // Gets the Quotes window from the shell by name and shows it. The tests expect opening to
    // fetch the listed symbols at once, so they check server.targets and the rows straight after
    // this returns.
    Quotes* open() {
        quotes = shell->window_as<Quotes>(QStringLiteral("Quotes"));
        quotes->show();
        return quotes;
    }
    // Processing the events after the click lets the window's close finish. Only then do the tests
    // read c().quotes, pref.dat or is_form_loaded.
    void close() { QTest::mouseClick(quotes->Close, Qt::LeftButton); QCoreApplication::processEvents(); }
    // Types the text as given, spaces and case included, and presses Return. The trimming and
    // upper-casing that the tests check are therefore the window's own.
    void add(const QString& symbol) {
        QTest::keyClicks(quotes->Symbol, symbol);
        QTest::keyClick(quotes->Symbol, Qt::Key_Return);
    }
    // The shown rows that hold a symbol: "symbol price change".
    QStringList rows() const {
        // isVisibleTo(quotes) is used rather than isVisible(), so rows can be read before the
        // window is on screen and while a message box is up. Slots with a hidden or empty symbol
        // label are left out, so the count equals the number of shown symbols.
        QStringList out;
        for (int i = 0; i < Quotes::kSlots; ++i)
            if (quotes->stock[size_t(i)]->isVisibleTo(quotes) && !quotes->stock[size_t(i)]->text().isEmpty())
                out << quotes->stock[size_t(i)]->text() + u' ' + quotes->Price[size_t(i)]->text() + u' ' +
                           quotes->Change[size_t(i)]->text();
        return out;
    }
    // Reads the window's quote_list, not its labels. It gives the symbols in slot order with empty
    // slots skipped, which is the list the window would keep.
    QStringList listed() const {
        QStringList out;
        for (const QuoteSlot& s : quotes->quote_list)
            if (!s.symbol.isEmpty()) out << s.symbol;
        return out;
    }
    // The Text colour of the row's Change label palette. It is compared with color_from_ole of the
    // window's change constants.
    QColor change_colour(int row) const { return quotes->Change[size_t(row)]->palette().color(QPalette::Text); }
    Quotes* quotes = nullptr;
};

} // namespace

// QTEST_MAIN runs each private slot as a test. Each *_data slot feeds rows to the slot of the same
// name without the suffix.
class TestQuotes : public QObject {
    Q_OBJECT

private slots:
    void opens_from_the_menu();
    void each_symbol_keeps_its_slot();
    void replies_data();
    void replies();
    void change_colours();
    void adding_symbols();
    void unknown_symbol();
    void no_connection_after_adding();
    void later_failure_keeps_a_symbol_added_before();
    void messages_over_the_window_data();
    void messages_over_the_window();
    void values_stay_behind_a_message_data();
    void values_stay_behind_a_message();
    void list_kept_only_when_changed();
    void list_from_preferences_data();
    void list_from_preferences();
    void closing_gives_the_focus_back_to_the_list();
    void ten_symbols_take_one_reading();
    void slots_read_at_the_cost_of_a_plain_reply_data();
    void slots_read_at_the_cost_of_a_plain_reply();
};

void TestQuotes::opens_from_the_menu() {
    // The window is opened through the menu item rather than open(), with no quotes in the
    // preferences. Clicking quote with an empty Symbol box must send no request to the server and
    // show no box.
    QuotesFixture f;
    f.mdi->menu_item("mnuQuotes")->trigger();
    auto* q = dynamic_cast<Quotes*>(f.shell->loaded_window("Quotes"));
    QVERIFY(q);
    QVERIFY(q->isVisible());
    QCOMPARE(q->windowTitle(), "Stock Quotes");
    // An empty list fetches nothing, and an empty box neither.
    QTest::mouseClick(q->quote, Qt::LeftButton);
    QVERIFY(f.server.targets.isEmpty());
    QVERIFY(f.boxes().isEmpty());
}

void TestQuotes::each_symbol_keeps_its_slot() {
    // The fixture reply leaves out MSFT's line. Symbols must therefore be matched by name, not by
    // line position: a positional reader would give MSFT the values of QQQQ.
    QuotesFixture f({"IBM", "MSFT", "QQQQ"});
    f.server.answer = [](const QByteArray&) { return http_ok(market_fixture("quotes_missing_middle.csv")); };
    f.open();
    QCOMPARE(f.server.targets.size(), 1);
    QCOMPARE(asked_symbols(f.server.targets[0]), (QStringList{"IBM", "MSFT", "QQQQ"}));
    // The request names every listed symbol, comma-separated and in list order, followed by a
    // fixed field string. Only this prefix is checked.
    QVERIFY(f.server.targets[0].startsWith("/d/quotes.csv?s=IBM,MSFT,QQQQ&f=sl1d1t1c1ohgv&e=.csv"));
    // MSFT is not in the reply: it shows as not available, and QQQQ keeps its own row.
    QCOMPARE(f.rows(), (QStringList{"IBM 84.50 +0.31", "MSFT N/A N/A", "QQQQ 39.11 -0.05"}));
    QVERIFY(f.boxes().isEmpty());
}

void TestQuotes::replies_data() {
    // Each row gives a reply kind, the rows expected after opening on IBM, MSFT and QQQQ, and the
    // beginnings of the boxes in the order shown. When a reply fails as a whole, every row drops
    // to N/A.
    QTest::addColumn<QString>("fixture");  // a fixture file, "refused", "hangs" or "empty"
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QStringList>("messages");  // beginnings of the boxes shown
    const QStringList none;
    const QStringList na{"IBM N/A N/A", "MSFT N/A N/A", "QQQQ N/A N/A"};
    // The four-decimal price is shown as the service sent it. QQQQ's N/A change becomes 0.0 while
    // its price stays N/A.
    QTest::newRow("N/A fields") << "quotes_three.csv" << QStringList{"IBM 84.5025 +0.31", "MSFT 27.02 -0.13", "QQQQ N/A 0.0"}
                                << none;
    QTest::newRow("lower-case symbols") << "quotes_lower_case.csv"
                                        << QStringList{"ibm 84.50 +0.31", "msft 27.02 -0.13", "QQQQ N/A N/A"} << none;
    // A reply cut inside a line gives two boxes. The first is the parse error naming the symbol
    // whose line ends early. The second is the general failure followed by the reply's start. Even
    // IBM's complete line is dropped, so all rows show N/A.
    QTest::newRow("cut in a line") << "quotes_cut.csv" << na
                                   << QStringList{"Error: Quote Parse error: the reply ends inside the line of MSFT",
                                                  kFailed + "\"IBM\",84.50,"};
    // A short line between two whole ones: its symbol takes nothing from the next line.
    QTest::newRow("short middle line") << "quotes_short_middle.csv"
                                       << QStringList{"IBM 84.50 +0.31", "MSFT N/A N/A", "QQQQ 39.11 -0.05"} << none;
    QTest::newRow("middle line cut before the change")
        << "quotes_cut_middle.csv" << na
        << QStringList{"Error: Quote Parse error: the reply ends inside the line of MSFT", kFailed + "\"IBM\",84.50,"};
    // A body that is not CSV at all gives one failure box. It quotes the page's beginning, and a
    // later check keeps that under 400 characters.
    QTest::newRow("error page") << "quotes_error_page.html" << na << QStringList{kFailed + "<!DOCTYPE html>"};
    QTest::newRow("empty reply") << "empty" << na << QStringList{kFailed};
    QTest::newRow("refused") << "refused" << na << QStringList{kFailed + "QB Error:No reply from the quote service."};
    // Only the "QB Error:" prefix is checked, because the text that follows for a time-out is not
    // fixed here.
    QTest::newRow("hangs") << "hangs" << na << QStringList{kFailed + "QB Error:"};
}

void TestQuotes::replies() {
    QFETCH(QString, fixture);
    QFETCH(QStringList, rows);
    QFETCH(QStringList, messages);
    QuotesFixture f({"IBM", "MSFT", "QQQQ"});
    // This server lives only inside its block. It reserves a free local port and is destroyed
    // again before open(), so the fetch meets a port where nothing listens.
    if (fixture == "refused") {
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        f.http.port = closed.serverPort();
    } else if (fixture == "hangs") {
        f.server.answer = nullptr;
    } else {
        // "empty" gives a successful reply with no body. Every other name is a fixture file,
        // returned whole to every request.
        const QByteArray body = fixture == "empty" ? QByteArray() : market_fixture(fixture);
        f.server.answer = [body](const QByteArray&) { return http_ok(body); };
    }
    // The timer covers open(), which includes the fetch and any boxes it raises.
    QElapsedTimer t;
    t.start();
    f.open();
    // Nothing waits longer than the transport's own time-out of 2 s (ten times it is a
    // margin no busy machine reaches).
    QVERIFY2(t.elapsed() < 20000, qPrintable(QString::number(t.elapsed())));
    QCOMPARE(f.rows(), rows);
    const QStringList shown = f.boxes();
    QCOMPARE(shown.size(), messages.size());
    for (int i = 0; i < messages.size(); ++i) QVERIFY2(shown[i].startsWith(messages[i]), qPrintable(shown[i]));
    // An error page is shown by its beginning only.
    for (const QString& s : shown) QVERIFY(s.size() < 400);
    // The first two symbols are kept as the reply spelled them: the lower-case row gives ibm and
    // msft, and the other rows give IBM and MSFT. QQQQ stays as listed. A failed or partial reply
    // leaves the list's length and order alone.
    QCOMPARE(f.listed(), (QStringList{rows[0].section(' ', 0, 0), rows[1].section(' ', 0, 0), "QQQQ"}));
}

void TestQuotes::change_colours() {
    // In quotes_three.csv, IBM's change is +0.31 and is green, MSFT's is -0.13 and is red, and
    // QQQQ's N/A, shown as 0.0, is blue. Slot 3 holds no symbol, so its label stays hidden.
    QuotesFixture f({"IBM", "MSFT", "QQQQ"});
    f.server.answer = [](const QByteArray&) { return http_ok(market_fixture("quotes_three.csv")); };
    f.open();
    QCOMPARE(f.change_colour(0), color_from_ole(Quotes::kChangeGreen));
    QCOMPARE(f.change_colour(1), color_from_ole(Quotes::kChangeRed));
    QCOMPARE(f.change_colour(2), color_from_ole(Quotes::kChangeBlue));
    QVERIFY(!f.quotes->stock[3]->isVisible());
}

void TestQuotes::adding_symbols() {
    // Starts from an empty list. "  ibm " must be sent as IBM, trimmed and upper-cased.
    QuotesFixture f;
    f.open();
    f.add("  ibm ");
    QCOMPARE(asked_symbols(f.server.targets.last()), QStringList{"IBM"});
    // The service's spelling replaces the typed one.
    QCOMPARE(f.rows(), QStringList{"IBM 13.25 +0.10"});
    // The Symbol box is cleared after a fetch, so the next symbol is typed into an empty field.
    QCOMPARE(f.quotes->Symbol->text(), "");
    // S0 to S9 are added by clicking quote instead of pressing Return. Together with IBM that
    // makes eleven symbols for ten slots.
    for (int i = 0; i < 10; ++i) {
        QTest::keyClicks(f.quotes->Symbol, QStringLiteral("S%1").arg(i));
        QTest::mouseClick(f.quotes->quote, Qt::LeftButton);
    }
    // The eleventh symbol pushed the first one out; the newest stands on top.
    QCOMPARE(f.quotes->last_quote_index, int16_t(9));
    QCOMPARE(f.listed(), (QStringList{"S9", "S8", "S7", "S6", "S5", "S4", "S3", "S2", "S1", "S0"}));
    // Each fetch asks for the whole list, so the last request names all ten.
    QCOMPARE(asked_symbols(f.server.targets.last()).size(), 10);
    QCOMPARE(f.rows().size(), 10);
    // A listed symbol added again gets a second copy on top.
    f.add("S5");
    // The new S5 stands on top and S9 moves to second place. The older S5 is not removed.
    QCOMPARE(f.listed().mid(0, 2), (QStringList{"S5", "S9"}));
    QVERIFY(f.boxes().isEmpty());
}

void TestQuotes::unknown_symbol() {
    {
        // This fixture is destroyed at the end of the block, before the second one is built.
        QuotesFixture f({"IBM"});
        f.open();
        f.add("zzzz");
        // A lower-case unknown symbol is named upper-cased in one box and is never added to the
        // list.
        QCOMPARE(f.boxes(), QStringList{"Error: Invalid Stock Symbol: ZZZZ"});
        QCOMPARE(f.listed(), QStringList{"IBM"});
        // IBM's row shows the values from the same request that asked for ZZZZ.
        QCOMPARE(f.rows(), QStringList{"IBM 13.25 +0.10"});
    }
    // On an empty list it leaves the list empty, and that is what is kept.
    QuotesFixture empty;
    empty.open();
    empty.add("ZZZZ");
    QCOMPARE(empty.boxes(), QStringList{"Error: Invalid Stock Symbol: ZZZZ"});
    QVERIFY(empty.listed().isEmpty());
    // After closing, the list in memory is empty, and pref.dat never got a numquotes tag. An empty
    // list is not written as numquotes 0.
    empty.close();
    QCOMPARE(empty.c().quotes, QString());
    QVERIFY(!read_file(empty.fx.path("pref.dat")).contains("numquotes"));
}

void TestQuotes::no_connection_after_adding() {
    QuotesFixture f({"IBM", "MSFT"});
    f.open();
    // Only symbols fetched at opening have values. After this, no fetch gets an answer.
    f.server.answer = nullptr;
    // This server stays alive until the end of the test, so the port listens but nothing ever
    // answers.
    QTcpServer closed;
    QVERIFY(closed.listen(QHostAddress::LocalHost));
    f.http.port = closed.serverPort();
    f.add("AAPL");
    QCOMPARE(f.boxes(), QStringList{kFailed + "QB Error:No reply from the quote service."});
    // AAPL is not kept after the failed fetch. The existing rows drop to N/A, and an N/A change
    // turns blue.
    QCOMPARE(f.listed(), (QStringList{"IBM", "MSFT"}));
    QCOMPARE(f.rows(), (QStringList{"IBM N/A N/A", "MSFT N/A N/A"}));
    QCOMPARE(f.change_colour(0), color_from_ole(Quotes::kChangeBlue));
}

void TestQuotes::later_failure_keeps_a_symbol_added_before() {
    // AAPL is added while the service still answers. Being newest, it stands on top at 14.25.
    QuotesFixture f({"IBM"});
    f.open();
    f.add("AAPL");
    QCOMPARE(f.rows(), (QStringList{"AAPL 14.25 +0.10", "IBM 13.25 +0.10"}));
    // From here every fetch fails. The list must still keep AAPL, and closing must write it as
    // quote1.
    QTcpServer closed;
    QVERIFY(closed.listen(QHostAddress::LocalHost));
    f.http.port = closed.serverPort();
    QTest::mouseClick(f.quotes->quote, Qt::LeftButton);
    QCOMPARE(f.boxes(), QStringList{kFailed + "QB Error:No reply from the quote service."});
    QCOMPARE(f.listed(), (QStringList{"AAPL", "IBM"}));
    f.close();
    QVERIFY(f.c().quotes.contains(make_tag("quote1", "AAPL")));
}

void TestQuotes::messages_over_the_window_data() {
    // Each row gives the kept list, a symbol to add ("" for none), whether a quote click is then
    // sent to a port that never answers, and the text the single box must contain.
    QTest::addColumn<QString>("pref");  // the kept list
    QTest::addColumn<QString>("added");
    QTest::addColumn<bool>("refused");  // the service is gone after the opening
    QTest::addColumn<QString>("message");
    QTest::newRow("unknown symbol at opening") << pref_list({"ZZZZ", "IBM"}) << "" << false << "Invalid Stock Symbol: ZZZZ";
    // A numquotes that is not a number must give an Internal Problem box when the window opens.
    QTest::newRow("damaged list at opening") << make_tag("numquotes", "many") << "" << false << "Internal Problem";
    QTest::newRow("unknown symbol added") << pref_list({"IBM"}) << "ZZZZ" << false << "Invalid Stock Symbol: ZZZZ";
    QTest::newRow("no connection") << pref_list({"IBM"}) << "" << true << "Unable to Retreive Quote Data.";
}

// A message about the quotes comes up over the quotes window, which stands beside the
// frame, and the window is up behind it.
void TestQuotes::messages_over_the_window() {
    // boxes records each shown box with its frame, the widget it belongs to and whether that
    // widget was visible.
    QFETCH(QString, pref);
    QFETCH(QString, added);
    QFETCH(bool, refused);
    QFETCH(QString, message);
    ShownBoxes boxes;
    QuotesFixture f;
    f.c().quotes = pref;
    QVERIFY(f.c().save_preferences());
    // The presenter is set before restart, so the boxes from the new start are recorded. Those are
    // cleared next, and only the quotes window's box is counted.
    f.presenter = &boxes;
    f.restart();
    boxes.shown.clear();  // what the start said
    f.mdi->move(20, 10);
    f.mdi->menu_item(QStringLiteral("mnuQuotes"))->trigger();
    // The window is taken after the menu has opened it. For the "at opening" rows, the box has
    // already been shown by this point.
    f.quotes = dynamic_cast<Quotes*>(f.shell->loaded_window(QStringLiteral("Quotes")));
    QVERIFY(f.quotes);
    if (!added.isEmpty()) f.add(added);
    // Declared outside the if, so the server stays listening through the click, and the click
    // reaches a port where nothing answers.
    QTcpServer closed;
    if (refused) {
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        f.http.port = closed.serverPort();
        QTest::mouseClick(f.quotes->quote, Qt::LeftButton);
    }
    // Each row must raise exactly one box: an unknown symbol or a failure gives a single message.
    QCOMPARE(boxes.shown.size(), 1);
    const ShownBox& box = boxes.shown[0];
    QVERIFY2(box.text.contains(message), qPrintable(box.text));
    // Centred over the window, give or take the frame Qt allows the box itself.
    const QPoint centre = f.quotes->frameGeometry().center();
    const QPoint off = box.frame.center() - centre;
    // The box's centre may be up to 45 pixels off the window's frame centre in each direction.
    QVERIFY2(std::abs(off.x()) <= 45 && std::abs(off.y()) <= 45,
             qPrintable(QStringLiteral("box centred at %1,%2, the window at %3,%4")
                            .arg(box.frame.center().x()).arg(box.frame.center().y()).arg(centre.x()).arg(centre.y())));
    // It belongs to the window, which is up behind it.
    QCOMPARE(box.over, f.quotes);
    QVERIFY(box.over_visible);
}

void TestQuotes::values_stay_behind_a_message_data() {
    // Each row gives the starting list, a symbol to add, what the second request meets ("" for no
    // second request), the rows seen while each box is up, and the rows once it is gone.
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<QString>("added");
    QTest::addColumn<QString>("then");  // what the service does for the second request
    QTest::addColumn<QStringList>("behind");  // rows while the box is up
    QTest::addColumn<QStringList>("after");
    const QStringList both{"IBM 13.25 +0.10", "MSFT 14.25 +0.10"};
    QTest::newRow("unknown symbol added") << QStringList{"IBM", "MSFT"} << "ZZZZ" << "answers"
                                          << QStringList{"ZZZZ 0.00 0.0"} + both << both;
    // The old values stay on screen behind the failure box, and only then drop to N/A.
    QTest::newRow("no connection") << QStringList{"IBM", "MSFT"} << "" << "refused" << both
                                   << QStringList{"IBM N/A N/A", "MSFT N/A N/A"};
    QTest::newRow("line cut short") << QStringList{"IBM", "MSFT"} << "" << "cut" << both
                                    << QStringList{"IBM N/A N/A", "MSFT N/A N/A"};
    // Opening on a kept list whose newest symbol the service no longer knows.
    QTest::newRow("unknown symbol at opening") << QStringList{"ZZZZ", "IBM"} << "" << "" << QStringList{"ZZZZ 0.00 0.0", "IBM 13.25 +0.10"}
                                               << QStringList{"IBM 13.25 +0.10"};
}

void TestQuotes::values_stay_behind_a_message() {
    // The callback runs while each box is up. It looks the window up again because a box raised
    // during opening comes before open() has set f.quotes.
    QFETCH(QStringList, listed);
    QFETCH(QString, added);
    QFETCH(QString, then);
    QFETCH(QStringList, behind);
    QFETCH(QStringList, after);
    QuotesFixture f(listed);
    QList<QStringList> seen;
    f.fx.messages.during_box = [&](const QString&) {
        f.quotes = dynamic_cast<Quotes*>(f.shell->loaded_window("Quotes"));
        seen << f.rows();
    };
    f.open();
    if (!then.isEmpty()) {
        // Declared for both branches, so it stays listening through the click below.
        QTcpServer closed;
        if (then == "refused") {
            QVERIFY(closed.listen(QHostAddress::LocalHost));
            f.http.port = closed.serverPort();
        } else if (then == "cut") {
            f.server.answer = [](const QByteArray&) {
                // The IBM line stops after two of its trailing fields, and MSFT's line ends after
                // its date.
                return http_ok("\"IBM\",13.25,\"8/18/2005\",\"4:00pm\",+0.10,1,2\r\n\"MSFT\",14.25,\"8/18/2005\"");
            };
        }
        if (added.isEmpty()) QTest::mouseClick(f.quotes->quote, Qt::LeftButton);
        else f.add(added);
    }
    // At least one box must have come up, and every snapshot taken during a box must equal
    // `behind`.
    QVERIFY(!seen.isEmpty());
    for (const QStringList& rows : seen) QCOMPARE(rows, behind);
    QCOMPARE(f.rows(), after);
}

void TestQuotes::list_kept_only_when_changed() {
    QuotesFixture f({"IBM", "MSFT"});
    // A line save_preferences would not write: its survival shows pref.dat was left alone.
    const QByteArray marked = read_file(f.fx.path("pref.dat")) + "<untouched>yes<\\untouched>\r\n";
    write_file(f.fx.path("pref.dat"), marked);
    // Opening and closing without a change must leave pref.dat byte for byte as marked, extra line
    // included.
    f.open();
    QCOMPARE(f.rows(), (QStringList{"IBM 13.25 +0.10", "MSFT 14.25 +0.10"}));
    f.close();
    QVERIFY(!f.shell->is_form_loaded("Quotes"));
    QCOMPARE(read_file(f.fx.path("pref.dat")), marked);

    // Adding a symbol writes the list back when the window closes, and a new run reads it.
    f.open();
    f.add("aapl");
    // Adding alone writes nothing. The file changes only when the window closes.
    QCOMPARE(read_file(f.fx.path("pref.dat")), marked);
    f.close();
    // The list is written newest first, renumbered from 1: AAPL, then IBM, then MSFT.
    QVERIFY(read_file(f.fx.path("pref.dat")).contains(
        (make_tag("numquotes", "3") + make_tag("quote1", "AAPL") + make_tag("quote2", "IBM") + make_tag("quote3", "MSFT"))
            .toLatin1()));
    f.restart();
    // Clearing the recorded requests makes value(0) the request of the new opening. value() gives
    // an empty array if there was none, so the compare fails instead of reading out of range.
    f.server.targets.clear();
    f.open();
    QCOMPARE(asked_symbols(f.server.targets.value(0)), (QStringList{"AAPL", "IBM", "MSFT"}));
    QCOMPARE(f.rows().size(), 3);
}

void TestQuotes::list_from_preferences_data() {
    // The preference text is set in memory without saving. Each row gives the symbols expected in
    // the list and the beginnings of the boxes shown.
    QTest::addColumn<QString>("pref");
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<QStringList>("messages");
    QString twelve = make_tag("numquotes", "12");
    QStringList ten;
    // Twelve lower-case symbols s1 to s12: only the first ten are kept, upper-cased, as S1 to S10.
    for (int i = 1; i <= 12; ++i) twelve += make_tag(QStringLiteral("quote%1").arg(i), QStringLiteral("s%1").arg(i));
    for (int i = 1; i <= 10; ++i) ten << QStringLiteral("S%1").arg(i);
    QTest::newRow("twelve") << twelve << ten << QStringList();
    // A count of 0 ignores the quote1 tag that follows it, so no request is sent.
    QTest::newRow("zero") << make_tag("numquotes", "0") + make_tag("quote1", "IBM") << QStringList() << QStringList();
    QTest::newRow("empty") << QString() << QStringList() << QStringList();
    // A count that is not a number gives no list and one box.
    QTest::newRow("damaged") << make_tag("numquotes", "two") + make_tag("quote1", "IBM") << QStringList()
                             << QStringList{"Error: Internal Problem, please contact Quorbelix. Error: "};
}

void TestQuotes::list_from_preferences() {
    QFETCH(QString, pref);
    QFETCH(QStringList, listed);
    QFETCH(QStringList, messages);
    QuotesFixture f;
    f.c().quotes = pref;
    f.open();
    QCOMPARE(f.listed(), listed);
    // A request is sent only when at least one symbol was read.
    QCOMPARE(f.server.targets.size(), listed.isEmpty() ? 0 : 1);
    const QStringList shown = f.boxes();
    QCOMPARE(shown.size(), messages.size());
    for (int i = 0; i < messages.size(); ++i) QVERIFY(shown[i].startsWith(messages[i]));
}

void TestQuotes::closing_gives_the_focus_back_to_the_list() {
    // One summary entry in use gives the title window a first row. last_known_focus_row points at
    // it, and the focus is then moved to that row's security field while the quotes window is
    // open.
    QuotesFixture f;
    SummaryEntry e;
    e.Inuse = kTrue;
    e.security = "Intl Business Machines";
    e.transaction = "Buy";
    f.c().SummaryData.append(e);
    f.title->update_title_with_last_entries();
    f.title->last_known_focus_row = 0;
    f.open();
    f.title->Security_Entry_Display_text[0]->setFocus();
    f.close();
    // After closing, the focus must land on the remembered row's date field, not on the security
    // field that last had it.
    QCOMPARE(f.mdi->focusWidget(), f.title->Date_Entry_Display_text[0]);
}

// The ten slots' symbols are looked for in one reading of the reply: ten take about as
// long as one, where a search of the whole reply for each took ten times as long.
void TestQuotes::ten_symbols_take_one_reading() {
    // 2 << 20 is 2,097,152 characters of one repeated line. None of the S symbols is in it, so
    // each one is looked for through the whole reply.
    QString reply;
    while (reply.size() < (2 << 20)) reply += QStringLiteral("\"OTHER\",84.50,\"3/14/2026\",\"4:00pm\",-0.31,1,2,3,4\r\n");
    // Runs the one-slot case and the ten-slot case under measure_growth and compares their times.
    const Growth g = measure_growth(
        [&](bool ten) {
            QuoteList list;
            for (int i = 0; i < (ten ? kQuoteSlots : 1); ++i) list[size_t(i)].symbol = QStringLiteral("S%1").arg(i);
            // The second argument is the last filled slot's index: kQuoteSlots - 1 for the full
            // table and 0 for one slot. For a reply that holds none of the symbols, the result
            // must be false.
            QVERIFY(!parse_quote_reply(list, ten ? kQuoteSlots - 1 : 0, reply));
            // A symbol that is not found gets N/A as its price.
            QCOMPARE(list[0].price, QStringLiteral("N/A"));
        },
        3);
    // Ten symbols must cost less than four times what one costs.
    QVERIFY2(g.ratio() < 4, qPrintable(g.text()));
}

// The slots' symbols read out of replies at their costliest, against plain replies as long:
// every text between two quotes one letter long, as the symbols are; symbols outside ASCII.
void TestQuotes::slots_read_at_the_cost_of_a_plain_reply_data() {
    // Each row pairs plain symbols and a plain unit for the baseline reply with the symbols and
    // unit for the costly reply. Both units are repeated to about the same length.
    QTest::addColumn<QStringList>("plain_symbols");
    QTest::addColumn<QString>("plain_unit");
    QTest::addColumn<QStringList>("symbols");
    QTest::addColumn<QString>("unit");
    const QString line = "\"OTHER\",84.50,\"3/14/2026\",\"4:00pm\",-0.31,1,2,3,4\r\n";
    QStringList letters, ascii, outside;
    // For each slot from 'A' on, letters gets "A", "B" and so on, and ascii gets "AB", "BB" and so
    // on. outside gets the letter moved up by 0x80, followed by B.
    for (char16_t c = u'A'; c < u'A' + kQuoteSlots; ++c) {
        letters << QString(QChar(c));
        ascii << QString(QChar(c)) + u'B';
        outside << QString(QChar(char16_t(c + 0x80))) + u'B';  // Latin-1: Á, Â ...
    }
    // The costly reply is a run of `"a",` units, each a quoted one-letter text like the one-letter
    // symbols. The baseline uses the ordinary line with the same symbols.
    QTest::newRow("one letter between quotes") << letters << line << letters << "\"a\",";
    // Both replies are the same ordinary line. Only the symbols differ: ASCII against letters
    // outside ASCII.
    QTest::newRow("symbols outside ascii") << ascii << line << outside << line;
}

void TestQuotes::slots_read_at_the_cost_of_a_plain_reply() {
    QFETCH(QStringList, plain_symbols);
    QFETCH(QString, plain_unit);
    QFETCH(QStringList, symbols);
    QFETCH(QString, unit);
    // The repeat count is (2 << 20) divided by the unit's length, so both replies are about
    // 2,097,152 characters. For example, the four-character `"a",` unit repeats 524,288 times.
    const QString plain = plain_unit.repeated((2 << 20) / plain_unit.size());
    const QString hostile = unit.repeated((2 << 20) / unit.size());
    const Growth g = measure_growth(
        [&](bool large) {
            QuoteList list;
            for (int i = 0; i < kQuoteSlots; ++i) list[size_t(i)].symbol = (large ? symbols : plain_symbols)[i];
            // The result is not checked here. Only the time of the parse is measured.
            parse_quote_reply(list, kQuoteSlots - 1, large ? hostile : plain);
        },
        3);
    // About 1 to 5 now (under the sanitizers too, with builds beside); 18 and 12 before.
    QVERIFY2(g.ratio() < 7, qPrintable(g.text()));
}

QTEST_MAIN(TestQuotes)
#include "tst_quotes.moc"

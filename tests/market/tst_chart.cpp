// The chart window driven through its controls: opening on the current entry, the input
// checks, fetch failures, unreadable replies, periods and the remembered choices, and
// the drawn chart with its axes, series and markers.
#include "core/date_text.h"
#include "core/ole_date.h"
#include "core/text_helpers.h"
#include "market/chart.h"
#include "market/market_windows.h"
#include "shell/mdimain.h"
#include "shell/shell.h"
#include "support/fakes.h"
#include "support/full_type_list.h"
#include "support/growth.h"

#include <QAction>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QPushButton>
#include <QScatterSeries>
#include <QUrlQuery>
#include <QValueAxis>
#include <QtTest>

using namespace qb;
using namespace qb::test;

namespace {

// Builds the path from QB_SOURCE_DIR, which is fixed at build time, so the CSV and HTML replies
// are read from the source tree whatever directory the test runs in.
QByteArray fixture(const QString& name) {
    return read_file(QStringLiteral(QB_SOURCE_DIR "/tests/market/fixtures/") + name);
}

// The only message expected when a reply arrives but cannot be read as prices, whether it is an
// HTML page or a CSV with a zero price.
const QString kUnreadable = QStringLiteral(
    "Error: Unable to Read Stock Quote Data to draw the Chart. Please make sure you are connected to the Internet.");

// Each test builds its own: the core fixture starts first, then a Shell on that core with the
// market windows registered and the MDI frame shown. The chart is opened through the same menu
// item a user would pick.
struct ChartFixture {
    ChartFixture() {
        fx.start();
        open_shell();
    }
    // The shell is built on *fx.core, so it is dropped explicitly before the core fixture goes.
    ~ChartFixture() { shell.reset(); }
    void open_shell() {
        shell = std::make_unique<Shell>(*fx.core);
        register_market_windows(*shell);
        // end_program is replaced by a lambda that does nothing.
        shell->end_program = [] {};
        mdi = shell->mdi();
        mdi->show();
        // Clears any message boxes raised while the shell opened, so a test's box checks see only
        // what the chart itself showed.
        fx.messages.boxes.clear();
    }
    // Drops the shell first, because it is built on the core that fx.restart() restarts. It then
    // builds a new shell, so preferences written by a closed chart are read back as a fresh run
    // would read them.
    void restart() {
        shell.reset();
        fx.restart();
        open_shell();
    }
    Core& c() { return *fx.core; }
    // Appends an in-use summary row with the security named "<symbol> Inc" and the date stored as
    // an OLE date. The chart then marks rows whose symbol and date fall in its period.
    void add_entry(const QString& symbol, const QString& type, const QDate& day) {
        SummaryEntry e;
        e.Inuse = kTrue;
        e.symbol = symbol;
        e.security = symbol + " Inc";
        e.transaction = type;
        e.entry_date = ole_from_date(day);
        c().SummaryData.append(e);
    }
    // The symbol is set on the current entry before the menu item fires, because the chart opens
    // on that entry. An empty symbol opens it without fetching. The result comes from the shell by
    // form name and is checked by the callers.
    Chart* open(const QString& symbol = QString()) {
        c().current_entry.entry.symbol = symbol;
        mdi->menu_item(QStringLiteral("mnuChart"))->trigger();
        return shell->window_as<Chart>(QStringLiteral("Chart"));
    }
    void close(Chart* chart) {
        // Uses the window's own Close button rather than QWidget::close, so the button's handling
        // is what gets tested.
        QTest::mouseClick(chart->Close, Qt::LeftButton);
        // Runs the pending deleteLater deletions so the closed window is really destroyed before
        // the test reopens it or checks is_form_loaded.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Picks an item with the arrow keys, as a user would.
    static void choose(QComboBox* box, const QString& text) {
        // Focus first: the key clicks below are sent to the box, and it must take them as keyboard
        // input.
        box->setFocus();
        const int want = box->findText(text);
        // A failing QVERIFY only returns from this helper; the failure is still recorded against
        // the calling test.
        QVERIFY(want >= 0);
        // Each key moves one step toward the wanted item. For example, from index 0 to 3 this is
        // three Down presses, and from 3 to 1 it is two Up presses.
        while (box->currentIndex() != want)
            QTest::keyClick(box, box->currentIndex() < want ? Qt::Key_Down : Qt::Key_Up);
    }
    // Reads one query parameter of a recorded request URL, or an empty string when the key is
    // absent.
    static QString query(const QUrl& url, const char* key) { return QUrlQuery(url).queryItemValue(QString::fromLatin1(key)); }

    // Declared before shell so it is constructed first and the shell can be built on its core.
    CoreFixture fx;
    std::unique_ptr<Shell> shell;
    MDIMain* mdi = nullptr;
};

// The series currently in the chart view MSChart1, in the order the chart added them.
QList<QAbstractSeries*> series_of(Chart* chart) { return chart->MSChart1->chart()->series(); }

} // namespace

class TstChart : public QObject {
    Q_OBJECT

private slots:
    // Two entries on the same trading row, one after the period and one for another symbol check
    // which rows become markers. The fixture's clock and the one-year default give the 3/14/2025
    // to 3/14/2026 dates.
    void opens_on_the_current_entry_and_draws() {
        ChartFixture f;
        f.add_entry("ACME", "Buy", QDate(2026, 3, 6));
        f.add_entry("acme", "Sell", QDate(2026, 3, 7));  // Saturday: Friday's row
        f.add_entry("ACME", "Call Notes", QDate(2026, 3, 20));  // after the period
        // A different symbol, so it must not appear in any marker series.
        f.add_entry("OTHER", "Buy", QDate(2026, 3, 6));
        f.fx.http.replies.enqueue(fixture("daily.csv"));
        Chart* chart = f.open("ACME");
        QVERIFY(chart && chart->isVisible());
        QCOMPARE(chart->windowTitle(), QStringLiteral("Quorbelix Chart Tool"));
        QCOMPARE(chart->start_date->text(), QStringLiteral("3/14/2025"));
        QCOMPARE(chart->end_date->text(), QStringLiteral("3/14/2026"));
        QCOMPARE(f.fx.http.requests.size(), 1);
        const QUrl url = f.fx.http.requests[0];
        QCOMPARE(url.path(), QStringLiteral("/table.csv"));
        QCOMPARE(ChartFixture::query(url, "s"), QStringLiteral("ACME"));
        // The three start-date parameters are joined so they are checked in a single comparison.
        QCOMPARE(ChartFixture::query(url, "a") + ChartFixture::query(url, "b") + ChartFixture::query(url, "c"),
                 QStringLiteral("2142025"));
        // A one-year period asks for daily rows; the two-year test below expects "w".
        QCOMPARE(ChartFixture::query(url, "g"), QStringLiteral("d"));
        QVERIFY(f.fx.messages.boxes.isEmpty());

        QVERIFY(chart->MSChart1->isVisible());
        QChart* c = chart->MSChart1->chart();
        QCOMPARE(c->title(), QStringLiteral("ACME Stock Price and Transactions"));
        const auto series = series_of(chart);
        // One price line plus one marker series for each of the three type choices. The names show
        // which types are charted.
        QCOMPARE(series.size(), 4);
        QStringList names;
        for (QAbstractSeries* s : series) names << s->name();
        QCOMPARE(names, QStringList({"Price", "Buy", "Sell", "Call Notes"}));
        // daily.csv holds ten price rows, one line point each.
        QCOMPARE(static_cast<QLineSeries*>(series[0])->count(), 10);
        // Buy and Sell share Friday's row (row 5, price 15): Buy below, Sell on the line.
        auto* buy = static_cast<QScatterSeries*>(series[1]);
        auto* sell = static_cast<QScatterSeries*>(series[2]);
        QCOMPARE(buy->count(), 1);
        QCOMPARE(sell->count(), 1);
        QCOMPARE(sell->at(0), QPointF(5, 15));
        QCOMPARE(buy->at(0).x(), 5.0);
        // The expected value is 12.55, halfway between the axis floor 10.1 (11 - 0.9) and the
        // price 15. It is compared in thousandths because the value is computed in floating point.
        QCOMPARE(qRound(buy->at(0).y() * 1000), qRound((11 + (15 - 11 - 0.9) / 2) * 1000));
        // The Call Notes entry falls after the end date, so its series exists but stays empty.
        QCOMPARE(static_cast<QScatterSeries*>(series[3])->count(), 0);

        // Prices 11..20: a margin of 0.9 each side; the right axis in parts of 11.
        const auto left = c->axes(Qt::Vertical, series[0]);
        QCOMPARE(left.size(), 1);
        auto* prices = static_cast<QValueAxis*>(left[0]);
        // 11 - 0.9 = 10.1, and 20 + 0.9 = 20.9 on the next line. The margin is a tenth of the
        // 9-dollar range.
        QCOMPARE(qRound(prices->min() * 100), 1010);
        QCOMPARE(qRound(prices->max() * 100), 2090);
        QCOMPARE(prices->labelFormat(), QStringLiteral("$%.2f"));
        // The price axis is found through the price series, so whichever other vertical axis there
        // is must be the percent axis.
        QValueAxis* percent = nullptr;
        for (QAbstractAxis* a : c->axes(Qt::Vertical))
            if (a != prices) percent = static_cast<QValueAxis*>(a);
        QVERIFY(percent);
        // The axis ends measured against 11: (10.1 - 11) / 11 is about -8.18 %, and (20.9 - 11) /
        // 11 is 90 %. Both are compared in hundredths.
        QCOMPARE(qRound(percent->min() * 100), qRound(-0.9 / 11 * 10000));
        QCOMPARE(qRound(percent->max() * 100), 9000);
        // Ten rows, a label on every row (9 / 8 is 1); a year is a long period: month and year.
        auto* dates = static_cast<QCategoryAxis*>(c->axes(Qt::Horizontal)[0]);
        QCOMPARE(dates->count(), 10);
        QCOMPARE(dates->categoriesLabels().first(), QStringLiteral("Mar 26"));

        // Grabbing renders the view off screen. A non-null image over 300 pixels wide shows the
        // chart actually paints.
        const QImage image = chart->MSChart1->grab().toImage();
        QVERIFY(!image.isNull());
        QVERIFY(image.width() > 300);
    }

    void date_boxes_show_a_whole_date() {
        ChartFixture f;
        f.fx.http.replies.enqueue(fixture("daily.csv"));
        Chart* chart = f.open("ACME");
        QVERIFY(chart);
        // A two-digit month and day give the widest ordinary date text.
        chart->end_date->setText(QStringLiteral("12/10/2026"));
        for (QLineEdit* box : {chart->start_date, chart->end_date}) {
            const int text = box->fontMetrics().horizontalAdvance(QStringLiteral("12/10/2026"));
            // Each box must be wider than that text in its own font. The object name tells which
            // box failed.
            QVERIFY2(box->width() > text, qPrintable(box->objectName()));
        }
    }

    // Without a symbol the window neither fetches nor warns and keeps the chart hidden under its
    // placeholder title. Enter in the symbol box then draws.
    void empty_symbol_draws_nothing_until_enter() {
        ChartFixture f;
        f.fx.http.replies.enqueue(fixture("daily.csv"));
        Chart* chart = f.open();
        QVERIFY(f.fx.http.requests.isEmpty());
        QVERIFY(f.fx.messages.boxes.isEmpty());
        QVERIFY(!chart->MSChart1->isVisible());
        QCOMPARE(chart->MSChart1->chart()->title(), QStringLiteral("Getting Data for Stock Price Chart"));
        chart->Symbol->setFocus();
        QTest::keyClicks(chart->Symbol, "acme ");
        QTest::keyClick(chart->Symbol, Qt::Key_Return);
        QCOMPARE(f.fx.http.requests.size(), 1);
        // The symbol is sent as typed, lower case and trailing space included, while the title on
        // the next line shows it upper-cased without the space.
        QCOMPARE(ChartFixture::query(f.fx.http.requests[0], "s"), QStringLiteral("acme "));
        QCOMPARE(chart->MSChart1->chart()->title(), QStringLiteral("ACME Stock Price and Transactions"));
        // Nothing changed: a second press fetches nothing.
        QTest::mouseClick(chart->dave, Qt::LeftButton);
        QCOMPARE(f.fx.http.requests.size(), 1);
    }

    void input_checks_data() {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QString>("message");
        // A bad start date and an empty symbol together give the start-date message, so the start
        // date is checked before the symbol.
        QTest::newRow("bad start and no symbol") << "13/45/2005" << "8/10/2005" << "" << "Please enter a valid starting date.";
        QTest::newRow("bad end") << "8/10/2005" << "tomorrow" << "ACME" << "Please enter a valid ending date.";
        // A symbol of spaces counts as no symbol.
        QTest::newRow("no symbol") << "8/10/2005" << "8/12/2005" << "  " << "Please type in a valid stock symbol.";
        // Equal dates are refused even when written with leading zeros; the start must be strictly
        // earlier.
        QTest::newRow("same day") << "08/10/2005" << "08/10/2005" << "ACME"
                                  << "The Start Date must be before (earlier than) the End Date.";
        QTest::newRow("start after end") << "8/11/2005" << "8/10/2005" << "ACME"
                                         << "The Start Date must be before (earlier than) the End Date.";
    }
    void input_checks() {
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(QString, symbol);
        QFETCH(QString, message);
        ChartFixture f;
        Chart* chart = f.open();
        chart->Symbol->setText(symbol);
        chart->start_date->setText(start);
        chart->end_date->setText(end);
        QTest::mouseClick(chart->dave, Qt::LeftButton);
        // Exactly one box, its text prefixed with "Error: ". No request follows a failed check.
        QCOMPARE(f.fx.messages.box_texts(), QStringList{"Error: " + message});
        QVERIFY(f.fx.http.requests.isEmpty());
    }

    void fetch_failure_then_retry() {
        ChartFixture f;
        Chart* chart = f.open("ACME");  // no reply queued: the fetch fails
        QCOMPARE(f.fx.messages.box_texts(),
                 QStringList{"Error: Unable to get Stock Quotes to draw the Chart. Please make sure you are connected "
                             "to the Internet."});
        // The drawing flag is cleared after a failed fetch; otherwise the retry press below would
        // be ignored.
        QVERIFY(!chart->drawing);
        f.fx.http.replies.enqueue(fixture("daily.csv"));
        QTest::mouseClick(chart->dave, Qt::LeftButton);
        // Two requests: the failed one on opening and the retry.
        QCOMPARE(f.fx.http.requests.size(), 2);
        QVERIFY(chart->MSChart1->isVisible());
    }

    void a_request_during_the_fetch_does_nothing() {
        ChartFixture f;
        Chart* chart = f.open();
        chart->Symbol->setText("ACME");
        f.fx.http.replies.enqueue(fixture("daily.csv"));
        // The fake HTTP client clicks the draw button again while the first get is still running.
        // A single recorded request shows the nested press is ignored.
        f.fx.http.during_get = [chart](const QUrl&) { QTest::mouseClick(chart->dave, Qt::LeftButton); };
        QTest::mouseClick(chart->dave, Qt::LeftButton);
        QCOMPARE(f.fx.http.requests.size(), 1);
        QVERIFY(chart->MSChart1->isVisible());
    }

    void unreadable_replies_data() {
        QTest::addColumn<QByteArray>("reply");
        QTest::newRow("html error page") << fixture("html_error.html");
        // A CSV reply whose second row has 0 in its last column is refused like an HTML page.
        QTest::newRow("first price 0") << QByteArray("2026-03-13,1,1,1,1,0,12.5\n2026-03-12,1,1,1,1,0,0\n");
    }
    void unreadable_replies() {
        QFETCH(QByteArray, reply);
        ChartFixture f;
        f.fx.http.replies.enqueue(reply);
        Chart* chart = f.open("ACME");
        QCOMPARE(f.fx.messages.box_texts(), QStringList{kUnreadable});
        // After an unreadable reply the chart stays hidden and holds no series.
        QVERIFY(!chart->MSChart1->isVisible());
        QVERIFY(series_of(chart).isEmpty());
        // Not taken as drawn: the next press asks again.
        f.fx.http.replies.enqueue(fixture("daily.csv"));
        QTest::mouseClick(chart->dave, Qt::LeftButton);
        QCOMPARE(f.fx.http.requests.size(), 2);
        QCOMPARE(series_of(chart).size(), 4);
    }

    // Both column orders as services send them: the price axis spans the charted column
    // plus a tenth of its range each side, never the volume.
    void column_orders_chart_the_price_data() {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<double>("low");
        QTest::addColumn<double>("high");
        // daily.csv charts prices from 11 to 20.
        QTest::newRow("adj close last") << fixture("daily.csv") << 11.0 << 20.0;
        // Oldest first, CR LF, and the oldest day's volume written 000.
        QTest::newRow("adj close before volume") << fixture("adj_close_before_volume.csv") << 181.94 << 190.68;
    }
    void column_orders_chart_the_price() {
        QFETCH(QByteArray, reply);
        QFETCH(double, low);
        QFETCH(double, high);
        ChartFixture f;
        f.fx.http.replies.enqueue(reply);
        Chart* chart = f.open("ACME");
        QVERIFY(f.fx.messages.boxes.isEmpty());
        QVERIFY(chart->MSChart1->isVisible());
        const auto series = series_of(chart);
        QCOMPARE(series.size(), 4);
        auto* prices = static_cast<QValueAxis*>(chart->MSChart1->chart()->axes(Qt::Vertical, series[0])[0]);
        // A tenth of the range on each side. For daily.csv that is 0.9; for the second file it is
        // 0.874, giving 181.066 to 191.554.
        const double step = (high - low) * 0.1;
        QCOMPARE(qRound(prices->min() * 100), qRound((low - step) * 100));
        QCOMPARE(qRound(prices->max() * 100), qRound((high + step) * 100));
        auto* line = static_cast<QLineSeries*>(series[0]);
        QCOMPARE(line->count(), 10);
        // The first and last points equal the lowest and highest values exactly, whichever column
        // order the reply used.
        QCOMPARE(line->at(0).y(), low);
        QCOMPARE(line->at(9).y(), high);
    }

    void one_point_keeps_what_was_shown() {
        ChartFixture f;
        f.fx.http.replies.enqueue(fixture("daily.csv"));
        Chart* chart = f.open("ACME");
        // A reply with a single row is too little to draw for the new symbol ACMX.
        f.fx.http.replies.enqueue("2026-03-13,1,1,1,1,0,12.5\n");
        chart->Symbol->setText("ACMX");
        QTest::mouseClick(chart->dave, Qt::LeftButton);
        QVERIFY(f.fx.messages.boxes.isEmpty());
        // The ACME chart stays up with no message, and chart_changed stays false.
        QCOMPARE(chart->MSChart1->chart()->title(), QStringLiteral("ACME Stock Price and Transactions"));
        QVERIFY(!chart->chart_changed);
    }

    void long_period_weekly_reply() {
        ChartFixture f;
        // The period is set in the core before opening, as if remembered, not chosen by the user.
        f.c().chartperiod = "2 Year";
        f.fx.http.replies.enqueue(fixture("weekly.csv"));
        Chart* chart = f.open("ACME");
        QCOMPARE(chart->start_date->text(), QStringLiteral("3/14/2024"));
        QCOMPARE(ChartFixture::query(f.fx.http.requests[0], "g"), QStringLiteral("w"));
        auto* dates = static_cast<QCategoryAxis*>(chart->MSChart1->chart()->axes(Qt::Horizontal)[0]);
        // 60 rows, a label every 7th: 1, 8, ..., 57.
        QCOMPARE(dates->count(), 9);
        QVERIFY(dates->categoriesLabels().first().startsWith(QStringLiteral("Jan 25")));
        // A period taken from the remembered preference does not mark the preferences as changed.
        QVERIFY(!chart->prefs_changed);
    }

    void periods_move_the_start_date_data() {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QString>("period");
        QTest::addColumn<QString>("start");
        // Six months back from 31 August lands on the last day of February: the 28th in 2026 and
        // the 29th in the leap year 2028.
        QTest::newRow("6 months from 31 August") << QDate(2026, 8, 31) << "6 Month" << "2/28/2026";
        QTest::newRow("leap year") << QDate(2028, 8, 31) << "6 Month" << "2/29/2028";
        QTest::newRow("7 days") << QDate(2026, 3, 14) << "7 Day" << "3/7/2026";
        // 14 days before 14 March 2026 is 28 February, since February has 28 days that year.
        QTest::newRow("14 days") << QDate(2026, 3, 14) << "14 Day" << "2/28/2026";
        QTest::newRow("1 month") << QDate(2026, 3, 31) << "1 Month" << "2/28/2026";
        QTest::newRow("5 years") << QDate(2026, 3, 14) << "5 Year" << "3/14/2021";
    }
    void periods_move_the_start_date() {
        QFETCH(QDate, today);
        QFETCH(QString, period);
        QFETCH(QString, start);
        ChartFixture f;
        // The fixture's clock stands in for the current time, so start and end dates follow from
        // today.
        f.fx.clock.current = QDateTime(today, QTime(10, 0));
        Chart* chart = f.open();
        QVERIFY(!chart->prefs_changed);
        ChartFixture::choose(chart->period_combo, period);
        QCOMPARE(chart->start_date->text(), start);
        QCOMPARE(chart->end_date->text(), short_date_text(today));
        // Choosing a period in the list marks the preferences changed and stores the period in the
        // core at once.
        QVERIFY(chart->prefs_changed);
        QCOMPARE(f.c().chartperiod, period);
    }

    void choices_are_remembered_only_when_changed() {
        ChartFixture f;
        // One custom type is added after the ten built-in choices, so it becomes item 10 of 11.
        f.c().trans_type = QStringList{"Spin-off"};
        const QString pref = f.fx.path("pref.dat");
        Chart* chart = f.open();
        QCOMPARE(chart->trans_combo[1]->count(), 11);
        QCOMPARE(chart->trans_combo[1]->itemText(10), QStringLiteral("Spin-off"));
        QCOMPARE(chart->trans_combo[2]->currentText(), QStringLiteral("Call Notes"));
        ChartFixture::choose(chart->period_combo, "1 Year");  // the remembered one
        QVERIFY(!chart->prefs_changed);
        f.close(chart);
        // Nothing changed, so closing writes no pref.dat.
        QVERIFY(!QFile::exists(pref));

        chart = f.open();
        ChartFixture::choose(chart->trans_combo[1], "Hold");
        QVERIFY(chart->prefs_changed);
        f.close(chart);
        QVERIFY(!f.shell->is_form_loaded("Chart"));
        // Changing a type marks the preferences changed, and closing writes the choice into
        // pref.dat in the tag form shown.
        QVERIFY(QString::fromLatin1(read_file(pref)).contains("<charttrans2>Hold<\\charttrans2>"));

        // The restart reads pref.dat back into the core, and the reopened chart shows the
        // remembered Hold while the other lists keep their defaults.
        f.restart();
        QCOMPARE(f.c().charttrans2, QStringLiteral("Hold"));
        chart = f.open();
        QCOMPARE(chart->trans_combo[0]->currentText(), QStringLiteral("Buy"));
        QCOMPARE(chart->trans_combo[1]->currentText(), QStringLiteral("Hold"));
        // The frame's close box unloads the window too, with its preferences.
        ChartFixture::choose(chart->period_combo, "2 Year");
        // close() returning true means the window accepted the close and unloaded.
        QVERIFY(chart->close());
        QVERIFY(!f.shell->is_form_loaded("Chart"));
        QVERIFY(QString::fromLatin1(read_file(pref)).contains("<chartperiod>2 Year<\\chartperiod>"));
    }

    void full_type_lists_open_as_quick_as_they_fill_data() {
        QTest::addColumn<QString>("first");  // the first type; the others are short names
        QTest::newRow("short names") << "T0";
        // One type a million characters long, to test both the window's width and the time it
        // takes to open.
        QTest::newRow("the first of them 1 MB long") << QString(1000000, u'x');
    }

    // As many types as pref.dat holds: the window opens in about the time its three lists
    // take to fill, with every type in each and the remembered choices shown, and no wider
    // than a list a user keeps makes it (the first type alone, as long as Customize
    // Preferences lets a type be). Qt measured every item twice to size each box, 6 to 8
    // times what filling took, and a type of a megabyte made the window 524,309 pixels wide.
    void full_type_lists_open_as_quick_as_they_fill() {
        QFETCH(QString, first);
        ChartFixture f;
        // The reference width comes from a one-type list cut to 25 characters; the full list must
        // leave the window exactly that wide.
        f.c().trans_type = QStringList{first.left(25)};
        Chart* chart = f.open();
        const int kept_width = chart->width();
        f.close(chart);

        QStringList types = full_type_list();
        types[0] = first;
        f.c().trans_type = types;
        chart = f.open();
        QCOMPARE(chart->width(), kept_width);
        // Every list holds the built-in choices followed by all custom types in order, so the
        // first custom type sits at index 10.
        const QStringList choices = Chart::built_in_choices() + types;
        for (QComboBox* box : chart->trans_combo) {
            QCOMPARE(box->count(), choices.size());
            QCOMPARE(box->itemText(10), first);
            QCOMPARE(box->itemText(box->count() - 1), types.last());
        }
        QCOMPARE(chart->trans_combo[0]->currentText(), QStringLiteral("Buy"));
        QCOMPARE(chart->trans_combo[2]->currentText(), QStringLiteral("Call Notes"));
        f.close(chart);

        // The lambda gives measure_growth two jobs. With false it fills three bare combo boxes
        // with the same choices; with true it opens, renders and closes the chart. The test passes
        // while the reported ratio stays below 4.
        const Growth g = measure_growth(
            [&](bool window) {
                if (!window) {
                    for (int k = 0; k < 3; ++k) QComboBox().addItems(choices);
                    return;
                }
                Chart* opened = f.open();
                opened->grab();
                f.close(opened);
            },
            3);
        QVERIFY2(g.ratio() < 4, qPrintable(g.text()));
    }
};

// QTEST_MAIN creates the application object the widgets need and runs each private slot as a test,
// data rows included.
QTEST_MAIN(TstChart)
#include "tst_chart.moc"

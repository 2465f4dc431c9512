// The price table: history replies into points, and where a marker sits on a row.
#include "core/ole_date.h"
#include "market/price_history.h"
#include "support/fakes.h"
#include "support/growth.h"
#include "support/history_replies.h"
#include "support/process_memory.h"

#include <QFile>
#include <QtTest>

using namespace qb;
using namespace qb::test;

namespace {

// Daily points up to size characters, newest first (or oldest first), across a century.
QString days_reply(qsizetype size, bool oldest_first = false) {
    QString reply = QStringLiteral("Date,Open,High,Low,Close,Volume,Adj Close\n");
    reply.reserve(size);
    const QDate newest(2026, 3, 13);
    for (int i = 0;; ++i) {
        const QDate day = oldest_first ? newest.addDays(i - 40000) : newest.addDays(-i);
        const QString line = data_line(day, 9.5);
        if (reply.size() + line.size() > size) return reply;
        reply += line;
    }
}

} // namespace

class TstPriceHistory : public QObject {
    Q_OBJECT
    std::unique_ptr<CoreFixture> fx;

private slots:
    void init() { fx = std::make_unique<CoreFixture>(); }
    void cleanup() { fx.reset(); }

    // Lines are read where they stand, as far as they can matter: a reply of commas or of
    // one long line of fields takes little memory beside the reply itself, where each line
    // split whole into a list of its pieces took 14 to 21 times the reply's own memory.
    void reading_takes_little_memory_data() {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<int>("most");  // times the reply's own memory
        const QString heading = QStringLiteral("Date,Open,High,Low,Close,Volume,Adj Close\n");
        const qsizetype size = 4 << 20;
        QTest::newRow("commas only") << heading + QString(size, u',') << 1;
        QTest::newRow("one line of fields") << heading + QStringLiteral("1,").repeated(size / 2) << 1;
        QTest::newRow("lines of 60 fields")
            << heading + (QStringLiteral("2026-03-13") + QStringLiteral(",1").repeated(59) + u'\n').repeated(size / 130)
            << 1;
        // A point keeps its six fields in one text.
        QTest::newRow("days") << days_reply(size) << 5;
    }
    void reading_takes_little_memory() {
        QFETCH(QString, reply);
        QFETCH(int, most);
        qint64 grown = 0;
        {
            PriceHistory h;
            bool ok = false;
            PeakGrowth memory;
            h.parse_quote_data(reply, "x", ok);
            grown = memory.kb() * 1024;
            QVERIFY(ok);
        }
        const qint64 own = reply.size() * qint64(sizeof(QChar));
        if (kMemoryBounded)
            QVERIFY2(grown < most * own, qPrintable(QStringLiteral("%1 MB for a reply of %2 MB").arg(grown >> 20).arg(own >> 20)));
    }

    void parse_fixture_replies_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("newest");
        QTest::addColumn<QString>("newest_price");
        QTest::newRow("daily") << "daily.csv" << true << 10 << "2026-03-13" << "20.00";
        // Listed oldest first by the service: still kept newest first.
        QTest::newRow("oldest first") << "oldest_first.csv" << true << 10 << "2026-03-13" << "20.00";
        // The last line has no line feed after it and is read all the same.
        QTest::newRow("no final line feed") << "no_final_lf.csv" << true << 10 << "2026-03-13" << "20.00";
        QTest::newRow("weekly") << "weekly.csv" << true << 60 << "2026-03-13" << "50.00";
        QTest::newRow("monthly") << "monthly.csv" << true << 36 << "2026-03-01" << "30.00";
        // CR LF lines, volume 0 and a holiday with one price for all fields count as days.
        QTest::newRow("volume 0 and holiday") << "volume0_holiday.csv" << true << 10 << "2026-03-13" << "20.00\r";
        QTest::newRow("html error page") << "html_error.html" << true << 0 << "" << "";
        QTest::newRow("empty") << "empty.csv" << false << 0 << "" << "";
    }
    void parse_fixture_replies() {
        QFETCH(QString, file);
        QFETCH(bool, ok);
        QFETCH(int, count);
        QFETCH(QString, newest);
        QFETCH(QString, newest_price);
        PriceHistory h;
        bool parsed = !ok;
        h.parse_quote_data(fixture(file), QStringLiteral(" ACME "), parsed);
        QCOMPARE(parsed, ok);
        QCOMPARE(h.hist_count, count);
        QVERIFY(fx->messages.boxes.isEmpty());
        if (count == 0) return;
        QCOMPARE(date_from_ole(h.hist_data[0].quote_date).toString(Qt::ISODate), newest);
        QCOMPARE(h.hist_data[0].col7(), newest_price);
        QCOMPARE(h.hist_data[0].symbol, QStringLiteral("acme"));
        QCOMPARE(h.hist_data[0].valid, kTrue);
        for (int i = 1; i < h.hist_count; ++i) QVERIFY(h.hist_data[i].quote_date < h.hist_data[i - 1].quote_date);
    }

    // Services put the adjusted close last or before the volume; the heading says which.
    void price_column_from_heading_data() {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("newest_price");
        QTest::addColumn<QString>("oldest_price");
        const QString lines = QStringLiteral("2026-03-13,20.10,20.50,19.50,20.00,19.80,1200300\n"
                                             "2026-03-12,19.10,19.50,18.50,19.00,18.80,000\n");
        QTest::newRow("adj close before volume")
            << "Date,Open,High,Low,Close,Adj Close,Volume\n" + lines << 6 << "19.80" << "18.80";
        QTest::newRow("adj close last") << "Date,Open,High,Low,Close,Volume,Adj Close\n"
                                           "2026-03-13,20.10,20.50,19.50,20.00,1200300,19.80\n"
                                        << 7 << "19.80" << "19.80";
        QTest::newRow("close when no adj close") << "Date,Open,High,Low,Close,Volume,Dividends\n" + lines << 5
                                                 << "20.00" << "19.00";
        QTest::newRow("heading in other spelling, CR LF")
            << QString("date,open,high,low,close,adj. close,volume\r\n" + lines).replace("\n2026", "\r\n2026") << 6
            << "19.80" << "18.80";
        QTest::newRow("no heading: field 7") << lines << 7 << "1200300" << "000";
        QTest::newRow("heading naming no price column") << "Date,A,B,C,D,E,F\n" + lines << 7 << "1200300" << "000";
        QTest::newRow("served file, oldest first") << fixture("adj_close_before_volume.csv") << 6 << "190.68" << "181.94";
        QTest::newRow("heading with an eighth column") << "Date,Open,High,Low,Close,Volume,Adj Close,Note\n" + lines << 7
                                                       << "1200300" << "000";
        QTest::newRow("adj close past the seventh column") << "Date,Open,High,Low,Close,Volume,Split,Adj Close\n" + lines
                                                           << 5 << "20.00" << "19.00";
        // A line naming a close whose first field is a day is no heading.
        QTest::newRow("day naming a close") << "2026-03-14,Adj Close\n" + lines << 7 << "1200300" << "000";
        QTest::newRow("heading after a day") << lines + "Date,Open,High,Low,Close,Adj Close,Volume\n" << 7 << "1200300"
                                             << "000";
    }
    void price_column_from_heading() {
        QFETCH(QString, reply);
        QFETCH(int, field);
        QFETCH(QString, newest_price);
        QFETCH(QString, oldest_price);
        PriceHistory h;
        bool ok = false;
        h.parse_quote_data(reply, "x", ok);
        QVERIFY(ok);
        QCOMPARE(h.price_field, field);
        QCOMPARE(h.price_text(h.hist_data[0]), newest_price);
        QCOMPARE(h.price_text(h.hist_data[h.hist_count - 1]), oldest_price);
        // A later reply without a heading is read by field 7 again.
        h.parse_quote_data(QStringLiteral("2026-03-13,1,2,0.5,1,100,9.5\n"), "x", ok);
        QCOMPARE(h.price_field, 7);
    }

    void parse_line_rules_data() {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<int>("count");
        QTest::newRow("heading only") << "Date,Open,High,Low,Close,Volume,Adj Close\n" << 0;
        QTest::newRow("blanks around commas") << " 2026-03-13 , 1 , 2 , 0.5 , 1 , 100 , 9.5 \n" << 1;
        QTest::newRow("empty field") << "2026-03-13,1,,0.5,1,100,9.5\n" << 0;
        QTest::newRow("eighth field") << "2026-03-13,1,2,0.5,1,100,9.5,7\n" << 0;
        QTest::newRow("short date of the locale") << "3/13/2026,1,2,0.5,1,100,9.5\n" << 1;
        QTest::newRow("first field not a date") << "Total,1,2,0.5,1,100,9.5\n" << 0;
        QTest::newRow("short tail") << "2026-03-13,1,2,0.5,1,100,9.5\nx" << 1;
        QTest::newRow("only a line without line feed") << "2026-03-13,1,2,0.5,1,100,9.5" << 1;
        // Empty fields are left out before the fields are counted.
        QTest::newRow("empty fields among seven") << ",2026-03-13,, 1 ,2,0.5,,1,100,9.5,\n" << 1;
        QTest::newRow("blank fields among seven") << "2026-03-13,1, ,2,0.5,1,100,  ,9.5\n" << 1;
        QTest::newRow("six fields and a blank one") << "2026-03-13,1,2,0.5,1,100, \n" << 0;
        QTest::newRow("short date with its time of day") << "3/13/2026 4:00:00 PM,1,2,0.5,1,100,9.5\n" << 1;
        QTest::newRow("short date with a time that is none") << "3/13/2026 noon,1,2,0.5,1,100,9.5\n" << 0;
        QTest::newRow("ISO date with text after it") << "2026-03-13x,1,2,0.5,1,100,9.5\n" << 1;
        QTest::newRow("only blanks and line ends") << "  \r\n\n \n\r" << 0;
    }
    void parse_line_rules() {
        QFETCH(QString, reply);
        QFETCH(int, count);
        PriceHistory h;
        bool ok = false;
        h.parse_quote_data(reply, "x", ok);
        QVERIFY(ok);
        QCOMPARE(h.hist_count, count);
    }

    void table_grows_by_ten_and_never_shrinks() {
        PriceHistory h;
        bool ok = false;
        h.parse_quote_data(reply_of(12), "x", ok);
        QCOMPARE(h.hist_data.size() - 1, 11);
        h.parse_quote_data(reply_of(13), "x", ok);
        QCOMPARE(h.hist_data.size() - 1, 22);
        h.parse_quote_data(reply_of(2), "x", ok);
        QCOMPARE(h.hist_count, 2);
        QCOMPARE(h.hist_data.size() - 1, 22);
        QCOMPARE(h.hist_data[5].valid, kFalse);
        QVERIFY(h.hist_data[5].col7().isEmpty());
    }

    void long_daily_reply() {
        PriceHistory h;
        bool ok = false;
        h.parse_quote_data(reply_of(2500, QDate(2026, 3, 13), 3000), "x", ok);
        QVERIFY(ok);
        QCOMPARE(h.hist_count, 2500);
        QCOMPARE(h.hist_data[2499].col7(), QStringLiteral("501"));
    }

    // A first field of many blanks is no date, and the days around it still count: 32 times
    // its length takes about 32 times as long, where a try of every blank as the end of a
    // date took hundreds of times as long.
    void field_of_many_blanks_takes_linear_time_data() {
        QTest::addColumn<QString>("unit");
        QTest::newRow("digits and blanks") << "1 ";
        QTest::newRow("slashes and blanks") << "1/ ";
    }
    void field_of_many_blanks_takes_linear_time() {
        QFETCH(QString, unit);
        auto reply = [&](qsizetype size) {
            return reply_of(1) + unit.repeated(size / unit.size()) + ",1,2,0.5,1,100,9.5\n" +
                   data_line(QDate(2026, 3, 11), 8);
        };
        const QString small = reply(1 << 15), large = reply(1 << 20);
        // Three rounds: a quadratic parse of the large reply takes half a minute.
        const Growth g = measure_growth(
            [&](bool is_large) {
                PriceHistory h;
                bool ok = false;
                h.parse_quote_data(is_large ? large : small, "x", ok);
                QVERIFY(ok);
                QCOMPARE(h.hist_count, 2);
            },
            3);
        QVERIFY2(g.ratio() < 256, qPrintable(g.text()));
    }

    // A reply of lines that are no days, whatever their shape, is read no slower than a
    // reply of days of the same size: each first field used to go through the locale's date
    // reader, line after line (a reply of 1/1/1 lines took 30 times as long as one of days;
    // a date, blanks and a word over 100 times). Blanks, commas and line ends cost a scan.
    void no_days_read_no_slower_than_days_data() {
        QTest::addColumn<QString>("unit");
        const QString fields = QStringLiteral(",1,2,0.5,1,100,9.5\n");
        QTest::newRow("1/1/1 lines") << "1/1/1\n";
        QTest::newRow("1/1/1 with six fields") << "1/1/1" + fields;
        QTest::newRow("first field of digits and blanks") << QStringLiteral("1 ").repeated(50) + fields;
        QTest::newRow("date, blanks, a word") << "3/13/2026" + QString(80, u' ') + "x" + fields;
        QTest::newRow("first field of letters") << QString(200, u'x') + fields;
        QTest::newRow("commas only") << ",";
        QTest::newRow("one line of fields") << "1,";
        QTest::newRow("blank lines") << "\n";
        QTest::newRow("lines of blanks and CR") << "   \r\n";
        QTest::newRow("headings") << "Date,Open,High,Low,Close,Volume,Adj Close\n";
    }
    void no_days_read_no_slower_than_days() {
        QFETCH(QString, unit);
        const qsizetype size = 1 << 20;
        const QString days = days_reply(size);
        const QString no_days = QStringLiteral("Date,Open,High,Low,Close,Volume,Adj Close\n") + unit.repeated(size / unit.size());
        // Three rounds: a reply of no days took up to a minute.
        const Growth g = measure_growth(
            [&](bool read_no_days) {
                PriceHistory h;
                bool ok = false;
                h.parse_quote_data(read_no_days ? no_days : days, "x", ok);
                QVERIFY(ok);
                QVERIFY(read_no_days ? h.hist_count == 0 : h.hist_count > 30000);
            },
            3);
        // Up to 2 (3 with the sanitizers) now; 9 to over 100 before.
        QVERIFY2(g.ratio() < 6, qPrintable(g.text()));
    }

    // A line of other than seven fields that names no price column can be neither a day nor
    // the heading: its first field never goes to the date reader, and the line costs what a
    // line of blanks in its place costs. Through the date reader these lines took 6 to 47
    // times as long, and still no longer than a reply of days of the same size.
    void lines_that_cannot_count_cost_a_scan_data() {
        QTest::addColumn<QString>("unit");
        const QString date_and_numbers = "1/2/2020" + QStringLiteral(" 1").repeated(45);
        QTest::newRow("1/1/1 lines") << "1/1/1\n";
        QTest::newRow("a date and numbers") << date_and_numbers + "\n";
        QTest::newRow("a date and numbers, five fields more") << date_and_numbers + ",1,2,0.5,1,100\n";
    }
    void lines_that_cannot_count_cost_a_scan() {
        QFETCH(QString, unit);
        const qsizetype size = 1 << 20;
        const QString heading = QStringLiteral("Date,Open,High,Low,Close,Volume,Adj Close\n");
        const QString reply = heading + unit.repeated(size / unit.size());
        QString blanks = unit;
        for (QChar& c : blanks)
            if (c != u',' && c != u'\n') c = u' ';
        const QString blank_reply = heading + blanks.repeated(size / unit.size());
        const Growth g = measure_growth(
            [&](bool read_lines) {
                PriceHistory h;
                bool ok = false;
                h.parse_quote_data(read_lines ? reply : blank_reply, "x", ok);
                QVERIFY(ok);
                QCOMPARE(h.hist_count, 0);
            },
            5);
        // Up to 1 now.
        QVERIFY2(g.ratio() < 3, qPrintable(g.text()));
    }

    // Days listed oldest first are turned round; 32 times as many take about 32 times as long.
    void days_take_linear_time() {
        const QString small = days_reply(1 << 15, true), large = days_reply(1 << 20, true);
        const Growth g = measure_growth([&](bool is_large) {
            PriceHistory h;
            bool ok = false;
            h.parse_quote_data(is_large ? large : small, "x", ok);
            QVERIFY(h.hist_count > 1000);
            QVERIFY(h.hist_data[0].quote_date > h.hist_data[1].quote_date);
        });
        QVERIFY2(g.ratio() < 256, qPrintable(g.text()));
    }

    void markers_share_a_row() {
        PriceHistory h;
        h.chart_data = QVector<ChartRow>(3);
        h.cell(2, 2) = 19;
        h.min_price = 10;
        h.price_step = 1;
        h.update_price_with_trans(3, 2);
        QCOMPARE(h.cell(2, 3), 19.0);
        h.update_price_with_trans(5, 2);
        QCOMPARE(h.cell(2, 3), 14.0);
        QCOMPARE(h.cell(2, 5), 19.0);
        h.update_price_with_trans(4, 2);
        QCOMPARE(qRound(h.cell(2, 3) * 100), 1267);
        QCOMPARE(qRound(h.cell(2, 4) * 100), 1533);
        QCOMPARE(h.cell(2, 5), 19.0);
        // The order of the calls does not matter.
        PriceHistory g = h;
        g.cell(2, 3) = g.cell(2, 4) = g.cell(2, 5) = 0;
        g.update_price_with_trans(5, 2);
        g.update_price_with_trans(4, 2);
        g.update_price_with_trans(3, 2);
        for (int col = 3; col <= 5; ++col) QCOMPARE(qRound(g.cell(2, col) * 100), qRound(h.cell(2, col) * 100));
        const auto before = h.chart_data;
        h.update_price_with_trans(2, 2);
        h.update_price_with_trans(6, 2);
        h.update_price_with_trans(3, 0);
        h.update_price_with_trans(3, 4);
        QCOMPARE(h.chart_data[1].value, before[1].value);
    }

};

QTEST_MAIN(TstPriceHistory)
#include "tst_price_history.moc"

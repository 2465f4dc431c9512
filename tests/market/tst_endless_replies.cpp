// Every fetch of the program against a server whose reply never ends (chunked, no
// length): each ends as soon as the size limit is passed, with its own failure message,
// and the process keeps its memory.
#include "core/ole_date.h"
#include "core/service_hosts.h"
#include "core/text_helpers.h"
#include "journal/title.h"
#include "market/market_windows.h"
#include "market/news.h"
#include "market/quotes.h"
#include "market/viewweb.h"
#include "platform/qt_platform.h"
#include "shell/command.h"
#include "shell/mdimain.h"
#include "shell/shell.h"
#include "support/fakes.h"
#include "support/loopback_http.h"
#include "support/process_memory.h"
#include "support/scripted_document.h"
#include "support/webengine_test_main.h"

#include <QAction>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QPushButton>
#include <QToolButton>

using namespace qb;
using namespace qb::test;

namespace {

// The program's transport as it ships: 30 s for a transfer, 10 MiB for a reply.
struct EndlessFixture {
    // Each host variable points at the loopback server only while read_from_environment reads it.
    // The core must be built and started before that read. The variables are cleared right after,
    // so later fixtures see no override.
    EndlessFixture() {
        // Each route sends its line again and again with no length, so a reply ends only when the
        // client stops reading.
        server.route_endless("/d/quotes.csv", "\"IBM\",84.50,\"8/18/2005\",\"4:00pm\",-0.31,1,2,3,4\r\n", "text/csv");
        server.route_endless("/rss/headline", "<item><title>T</title><link>http://x/</link></item>\r\n", "text/xml");
        server.route_endless("/table.csv", "2005-08-18,1,2,3,4,5,6.5\n", "text/csv");
        server.route_endless("/idea.htm", "<p>idea</p>\r\n");
        server.route_endless("/pic.gif", "GIF89a", "image/gif");
        const QByteArray host = "127.0.0.1:" + QByteArray::number(server.port());
        for (const char* name : kHostVariables) qputenv(name, host);
        Platform p = fx.platform();
        // The program's own transport, so its 30 s and 10 MiB limits are what stop each fetch
        // here.
        p.http = &http;
        fx.core = std::make_unique<Core>(fx.dir.path(), p);
        fx.start();
        service_hosts::read_from_environment(*fx.core);
        for (const char* name : kHostVariables) qunsetenv(name);
        shell = std::make_unique<Shell>(*fx.core);
        register_journal_windows(*shell);
        register_market_windows(*shell);
        // Replaced with a no-op so that nothing the shell does can end the test process.
        shell->end_program = [] {};
        shell->mdi()->show();
        shell->command()->show();
        // Boxes shown while starting are dropped, so that box_texts().value(0) later is the
        // fetch's own message.
        fx.messages.boxes.clear();
    }
    // The shell is reset in the body, before the hosts are read back, rather than left to member
    // destruction, which would come after read_from_environment.
    ~EndlessFixture() {
        shell.reset();
        service_hosts::read_from_environment(*fx.core);  // the built-in hosts again
    }
    Core& c() { return *fx.core; }

    // The variables read_from_environment takes the quote, news and history hosts from.
    static constexpr const char* kHostVariables[] = {"QUORBELIX_QUOTE_HOST", "QUORBELIX_QUOTE_HOST2",
                                                     "QUORBELIX_NEWS_HOST", "QUORBELIX_HISTORY_HOST"};
    // Declared first, so its port exists when the constructor body runs. It is destroyed after the
    // transport and core, which may still hold connections to it.
    LoopbackHttp server;
    QtHttpTransport http;
    CoreFixture fx;
    std::unique_ptr<Shell> shell;
};

} // namespace

class TestEndlessReplies : public QObject {
    Q_OBJECT

private slots:
    // One row per fetch, with the start of the message shown when it fails. The test compares by
    // prefix, so a longer message still passes.
    void every_fetch_stops_at_the_limit_data() {
        QTest::addColumn<QString>("fetch");
        QTest::addColumn<QString>("message");
        QTest::newRow("quotes window") << "quotes window"
                                       << "Error: Unable to Retreive Quote Data. Please Check Internet Connection.";
        QTest::newRow("list quote") << "list quote"
                                    << "Information: Unable to Get Quotes. Please make sure you are connected to the "
                                       "Internet.";
        QTest::newRow("news") << "news" << "Quorbelix News Reader: Unable to Retreive News";
        QTest::newRow("history") << "history"
                                 << "Error: Unable to get Stock Quotes to draw the Chart. Please make sure you are "
                                    "connected to the Internet.";
        QTest::newRow("stock idea") << "stock idea"
                                    << "Error: Error Downloading Stock Idea...make sure you are connected to the internet";
        QTest::newRow("picture") << "picture" << "Error: Unable to save image";
    }
    void every_fetch_stops_at_the_limit() {
        QFETCH(QString, fetch);
        QFETCH(QString, message);
        // A new fixture and server for each row, so endless_bytes_sent counts only this row's
        // fetch.
        EndlessFixture f;
        // One IBM entry, both in the journal and as the current entry, gives the title, list
        // quote, news and chart a symbol to fetch.
        SummaryEntry e;
        e.Inuse = kTrue;
        e.symbol = "IBM";
        e.security = "Intl Business Machines";
        e.transaction = "Buy";
        e.entry_date = ole_from_date(QDate(2005, 8, 1));
        f.c().SummaryData.append(e);
        f.c().current_entry.entry = e;
        Title* title = f.shell->window_as<Title>(QStringLiteral("Title"));
        title->handle_resize();
        title->show();
        title->update_Title_with_entries();
        auto* view = f.shell->window_as<viewweb>(QStringLiteral("viewweb"));
        view->page_address = QUrl(f.server.url("/idea.htm"));
        // The stock idea's end is read from page_judged, not from a box. The spy exists before the
        // click, so an emission during the click is still counted.
        QSignalSpy judged(view, &viewweb::page_judged);
        f.fx.messages.boxes.clear();

        QString shown;
        QElapsedTimer t;
        // PeakGrowth measures from its construction, so it is made just before the fetch starts.
        PeakGrowth memory;
        t.start();
        if (fetch == "quotes window") {
            f.c().quotes = make_tag("numquotes", "1") + make_tag("quote1", "IBM");
            f.shell->window_as<Quotes>(QStringLiteral("Quotes"));  // opening fetches the listed quotes
        } else if (fetch == "list quote") {
            QTest::mouseClick(title->quote_command, Qt::LeftButton);
        } else if (fetch == "news") {
            f.shell->mdi()->menu_item(QStringLiteral("mnuNews"))->trigger();
            // The news reader reports its failure in its window title, not in a box, so the title
            // is what gets compared.
            shown = f.shell->loaded_window(QStringLiteral("News"))->windowTitle();
        } else if (fetch == "history") {
            f.shell->mdi()->menu_item(QStringLiteral("mnuChart"))->trigger();
        } else if (fetch == "stock idea") {
            QTest::mouseClick(f.shell->command()->Image_action(button_stock_of_month), Qt::LeftButton);
            // The spy is checked first in case the signal came during the click. 25 s stays below
            // the transfer's 30 s, so passing here means the size limit ended the fetch.
            QVERIFY(!judged.isEmpty() || judged.wait(25000));
        } else {
            // The picture comes from a page capture of a document whose one source is the endless
            // GIF. The capture still reports saved, but the image must not be written to the
            // directory.
            PageCapture capture(&f.http, f.fx.path(QString()), {});
            ScriptedDocument doc;
            doc.sources = {f.server.url("/pic.gif")};
            QString path;
            QCOMPARE(capture.run(doc, QStringLiteral("page"), path), PageCapture::Result::saved);
            QVERIFY(!QFile::exists(f.fx.path("pic.gif")));
        }
        const qint64 took = t.elapsed();
        const qint64 grown = memory.kb();
        qInfo("%s: %lld ms, peak %.1f MB above the start, %.1f MB sent", qPrintable(fetch), took, grown / 1024.0,
              f.server.endless_bytes_sent / 1048576.0);
        // Every fetch but news leaves its message in the first box shown.
        if (shown.isEmpty()) shown = f.fx.messages.box_texts().value(0);
        QVERIFY2(shown.startsWith(message), qPrintable(shown));
        // Well inside the transfer's 30 s: the limit ended it, not the clock.
        QVERIFY2(took < 15000, qPrintable(QString::number(took)));
        // The memory check runs only where kMemoryBounded is set. Growth is in KiB, so 100 * 1024
        // is 100 MiB.
        if (kMemoryBounded) QVERIFY2(grown < 100 * 1024, qPrintable(QString::number(grown)));
        // Reading stopped soon after the limit (what is left is in the sockets' buffers).
        QVERIFY2(f.server.endless_bytes_sent < 64 * 1048576, qPrintable(QString::number(f.server.endless_bytes_sent)));
    }
};

QB_WEBENGINE_TEST_MAIN(TestEndlessReplies)
#include "tst_endless_replies.moc"

// The windows a page asks for, in the web page editor's pane on a real X display under a
// window manager, the user clicking and typing through the window system. A window the
// page asks for by itself is never made, however often it asks, and the pane shows what
// the user types next; the window of the user's click shows in the pane. A form for a new
// window is sent as it says, with its method and fields, and its reply shows in the pane.
#include "references/savewebpage.h"
#include "references_fixture.h"
#include "support/loopback_http.h"
#include "support/page_world.h"
#include "support/webengine_test_main.h"
#include "support/x_display.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QWebEngineView>
#include <QWindow>

using namespace qb;
using namespace qb::test;

namespace {

// The web page editor showing /start.htm of server, which holds body and goes on to
// /target.htm, and the user's mouse and keyboard on its display.
struct Editor {
    LoopbackHttp server;
    ReferencesFixture f;
    SaveWebPage* e = nullptr;
    QWebEngineView* view = nullptr;

    bool open(const QString& body) {
        const QString page = "<html><head><title>Start</title></head><body>" + body + "</body></html>";
        server.route("/start.htm", page.toUtf8());
        server.route("/target.htm", "<html><head><title>Target</title></head><body>target</body></html>");
        server.route("/typed.htm", "<html><head><title>Typed</title></head><body>typed</body></html>");
        f.mdi->activateWindow();
        if (!QTest::qWaitForWindowActive(f.mdi)) return false;
        f.press(button_web_page);
        e = f.window<SaveWebPage>("SaveWebPage");
        view = e->WebBrowser1;
        // The first pane gives the frame a new native window; a click on the old one is lost.
        const auto renewed = [this] {
            const QWindow* frame = f.mdi->windowHandle();
            return frame && frame->surfaceType() != QSurface::RasterSurface;
        };
        if (!QTest::qWaitFor(renewed)) return false;
        if (!QTest::qWaitForWindowActive(f.mdi)) return false;
        return type_address("/start.htm") && view->title() == "Start";
    }
    // Types the address of path in the editor's address box and Enter, and waits for the page.
    bool type_address(const QString& path) {
        QSignalSpy loaded(view, &QWebEngineView::loadFinished);
        const QPoint box = e->Web_address->mapToGlobal(e->Web_address->rect().center());
        if (!xdotool({"mousemove", QString::number(box.x()), QString::number(box.y()), "click", "1"})) return false;
        if (!QTest::qWaitFor([this] { return e->Web_address->hasFocus(); })) return false;
        return xdotool({"key", "ctrl+a", "type", server.url(path)}) && xdotool({"key", "Return"}) && loaded.wait(30000);
    }
    // Clicks the element of the page that selector names.
    bool click(const QString& selector) {
        const std::optional<QPoint> middle = element_middle(view, selector);
        if (!middle) return false;
        const QPoint at = view->focusProxy()->mapToGlobal(*middle);
        return xdotool({"mousemove", QString::number(at.x()), QString::number(at.y()), "click", "1"});
    }
    // What the page sent to /made.
    QByteArray made() const {
        for (const LoopbackHttp::Received& r : server.received)
            if (r.path == "/made") return r.body;
        return {};
    }
    // How the form's target was asked for: its method, path and body.
    QString sent_to_target() const {
        for (const LoopbackHttp::Received& r : server.received)
            if (r.path.startsWith("/target.htm")) return r.method + u' ' + r.path + u' ' + r.body;
        return {};
    }
};

} // namespace

class TestPaneWindows : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        QVERIFY2(!xdotool_path().isEmpty(), "xdotool is not installed (scripts/test installs it)");
        SaveWebPage::start_page = QStringLiteral("about:blank");
    }
    void windows_a_page_asks_for_data();
    void windows_a_page_asks_for();
    void a_form_for_a_new_window_is_sent_as_it_says_data();
    void a_form_for_a_new_window_is_sent_as_it_says();
};

void TestPaneWindows::windows_a_page_asks_for_data() {
    QTest::addColumn<QString>("body");
    QTest::addColumn<bool>("click");  // on #go
    QTest::addColumn<QByteArray>("made");  // windows the engine made of the 1,000 asked for
    QTest::addColumn<QString>("shown");  // the title the pane shows then
    // The page asks 1,000 times for /target.htm in a new window, and tells /made how many it
    // got; it stops at the second, which is one too many either way.
    const QString asks = "var made = 0; for (var i = 0; i < 1000; ++i) if (window.open('/target.htm') && ++made > 1) break;"
                         " navigator.sendBeacon('/made', String(made));";
    QTest::newRow("by itself as it loads") << "<script>" + asks + "</script>" << false << QByteArray("0") << "Start";
    QTest::newRow("at the user's one click")
        << "<p id=\"go\" onclick=\"" + asks + "\">go</p>" << true << QByteArray("1") << "Target";
}

// The engine makes a window only for the user's click, one for one click, and the pane
// shows it; a window the page asks for by itself it never makes, so that the page's asking
// takes no time, and the address the user types next shows.
void TestPaneWindows::windows_a_page_asks_for() {
    QFETCH(QString, body);
    QFETCH(bool, click);
    QFETCH(QByteArray, made);
    QFETCH(QString, shown);
    Editor p;
    QVERIFY(p.open(body));
    if (click) QVERIFY(p.click("#go"));
    QTRY_VERIFY_WITH_TIMEOUT(!p.made().isEmpty(), 30000);
    QCOMPARE(p.made(), made);
    QTRY_COMPARE_WITH_TIMEOUT(p.view->title(), shown, 10000);
    QVERIFY(p.type_address("/typed.htm"));
    QCOMPARE(p.view->title(), QString("Typed"));
    QCOMPARE(p.f.fx.messages.box_texts(), QStringList());
    QCOMPARE(p.f.fx.shell.urls, QList<QUrl>());
}

void TestPaneWindows::a_form_for_a_new_window_is_sent_as_it_says_data() {
    QTest::addColumn<QString>("way");  // "click" on its button, or "enter" in its field
    QTest::newRow("a click on its button") << "click";
    QTest::newRow("Enter in its field") << "enter";
}

// A form for a new window posts its fields, and the pane shows the reply.
void TestPaneWindows::a_form_for_a_new_window_is_sent_as_it_says() {
    QFETCH(QString, way);
    Editor p;
    QVERIFY(p.open("<form target=\"_blank\" method=\"post\" action=\"/target.htm\" accept-charset=\"utf-8\"><input id=\"field\" name=\"a\" value=\"1 2\">"
                   "<input type=\"hidden\" name=\"b\" value=\"&eacute;\"><input id=\"go\" type=\"submit\"></form>"));
    if (way == "click") {
        QVERIFY(p.click("#go"));
    } else {
        QVERIFY(p.click("#field"));
        QVERIFY(xdotool({"key", "Return"}));
    }
    QTRY_COMPARE_WITH_TIMEOUT(p.view->title(), QString("Target"), 10000);
    QCOMPARE(p.sent_to_target(), QString("POST /target.htm a=1+2&b=%C3%A9"));
    QCOMPARE(p.view->url(), QUrl(p.server.url("/target.htm")));
    QCOMPARE(p.f.fx.messages.box_texts(), QStringList());
    QCOMPARE(p.f.fx.shell.urls, QList<QUrl>());
    // The pane goes on as the user's.
    QVERIFY(p.type_address("/typed.htm"));
    QCOMPARE(p.view->title(), QString("Typed"));
}

int main(int argc, char** argv) {
    XDisplay display;
    if (!display.start() || !display.start_window_manager("openbox")) return 1;
    prepare_webengine();
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestPaneWindows tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_pane_windows.moc"

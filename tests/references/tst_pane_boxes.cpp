// The box a browser pane brings answers the user's own click or Enter on a link whose
// address it does not show, in the web page editor's live pane: once, naming the link as
// it was at the press, wherever the link is in the page and however busy the page keeps
// itself; nothing the page does by itself brings one, hides one or renames one.
#include "core/text_helpers.h"
#include "references/savewebpage.h"
#include "references_fixture.h"
#include "support/loopback_http.h"
#include "support/page_world.h"
#include "support/webengine_test_main.h"

#include <QSignalSpy>
#include <QWebEngineView>

using namespace qb;
using namespace qb::test;

namespace {

// Every page holds the link to try in the box #spot fills and a plain part at #plain.
const QString kStyle = "<style>body { margin: 0 } #spot { position: absolute; left: 0; top: 0; width: 300px; height: 80px;"
                       " border: 0; display: block } #plain { position: absolute; left: 0; top: 200px; margin: 0 }</style>";
const QPoint kSpot(150, 40), kPlain(20, 210);
// A link filling the box it is in.
const QString kFill = "style='display: block; height: 80px'";

QByteArray page(const QString& body) {
    return ("<html><head><title>Page</title>" + kStyle + "</head><body><p id=\"plain\">plain</p>" + body + "</body></html>")
        .toUtf8();
}

// A link at #spot in a shadow root of that mode.
QString in_shadow_root(const QString& mode, const QString& address) {
    return "<div id=\"spot\"></div><script>document.getElementById('spot').attachShadow({mode: '" + mode +
           "'}).innerHTML = \"<a " + kFill + " href='" + address + "'>in a shadow root</a>\";</script>";
}

const QString kPasswd = "file:///etc/passwd";
const QString kFileLink = "<a id=\"spot\" href=\"" + kPasswd + "\">a file</a>";
const QString kShareLink = "<a id=\"spot\" href=\"smb://host/share\">a share</a>";

// The columns of every table: the page's body, what the user does in order ("click": the
// pointer moved to #spot, then a left click; "click:middle", "click:shift", "click:ctrl" and
// "click:alt" for other buttons and keys; "move": the pointer to #spot only; "plain": a click
// on the plain part; "tab"; "enter"; "zoom": the page zoomed to 150 %; "wait"), and the
// addresses the boxes name, in order.
void add_columns() {
    QTest::addColumn<QString>("body");
    QTest::addColumn<QStringList>("actions");
    QTest::addColumn<QStringList>("told");
}

// Opens the row's page in the live pane, does what the user does there, and checks that
// exactly the row's boxes come, and that nothing reaches the desktop.
void check_boxes() {
    QFETCH(QString, body);
    QFETCH(QStringList, actions);
    QFETCH(QStringList, told);
    DesktopOpenerSpy desktop;
    LoopbackHttp server;
    server.route("/page.htm", page(body));
    server.route("/other.htm", "<html><head><title>Other</title></head><body>other</body></html>");
    ReferencesFixture f;
    f.press(button_web_page);
    auto* e = f.window<SaveWebPage>("SaveWebPage");
    QSignalSpy loaded(e->WebBrowser1, &QWebEngineView::loadFinished);
    e->Web_address->setFocus();
    QTest::keyClicks(e->Web_address, server.url("/page.htm"));
    QTest::keyClick(e->Web_address, Qt::Key_Return);
    QVERIFY(loaded.wait(30000));
    QWebEngineView* view = e->WebBrowser1;
    QTRY_VERIFY(evaluate(view, "document.getElementById('plain').getBoundingClientRect().height").toInt() > 0);
    // Frames load after their page.
    QTest::qWait(500);
    QWidget* surface = view->focusProxy();
    QVERIFY(surface);
    const auto at = [view](QPoint p) { return QPoint(qRound(p.x() * view->zoomFactor()), qRound(p.y() * view->zoomFactor())); };
    // The pointer comes to a place as the user's does, from beside it.
    const auto point_at = [surface](QPoint p) {
        QTest::mouseMove(surface, p + QPoint(5, 5));
        QTest::mouseMove(surface, p);
        QTest::qWait(100);
    };
    for (const QString& action : std::as_const(actions)) {
        if (action == "zoom") {
            view->setZoomFactor(1.5);
            QTest::qWait(500);
        } else if (action == "wait") {
            QTest::qWait(800);
        } else if (action == "move") {
            point_at(at(kSpot));
        } else if (action == "plain") {
            point_at(at(kPlain));
            QTest::mouseClick(surface, Qt::LeftButton, {}, at(kPlain));
        } else if (action == "tab" || action == "enter") {
            QTest::keyClick(surface, action == "tab" ? Qt::Key_Tab : Qt::Key_Return);
        } else {
            const QString way = action.section(u':', 1);
            const Qt::MouseButton button = way == "middle" ? Qt::MiddleButton : Qt::LeftButton;
            const Qt::KeyboardModifiers keys = way == "shift" ? Qt::ShiftModifier
                                               : way == "ctrl" ? Qt::ControlModifier
                                               : way == "alt"  ? Qt::AltModifier
                                                               : Qt::NoModifier;
            point_at(at(kSpot));
            QTest::mouseClick(surface, button, keys, at(kSpot));
        }
        QTest::qWait(200);
    }
    QStringList boxes;
    for (const QString& address : std::as_const(told)) boxes << "Warning: Not a web address. Not opened: " + address_in_message(address);
    QTRY_COMPARE_WITH_TIMEOUT(f.fx.messages.boxes.size(), boxes.size(), 10000);
    // Time for a box that should not come.
    QTest::qWait(1500);
    QCOMPARE(f.fx.messages.box_texts(), boxes);
    QCOMPARE(desktop.opened.join(u' '), QString());
    QCOMPARE(f.fx.shell.urls, QList<QUrl>());
}

} // namespace

class TestPaneBoxes : public QObject {
    Q_OBJECT
private slots:
    void the_links_a_box_is_for_data();
    void the_links_a_box_is_for() { check_boxes(); }
    void wherever_the_link_is_data();
    void wherever_the_link_is() { check_boxes(); }
    void however_busy_the_page_is_data();
    void however_busy_the_page_is() { check_boxes(); }
    void the_page_by_itself_brings_no_box_and_changes_none_data();
    void the_page_by_itself_brings_no_box_and_changes_none() { check_boxes(); }
};

// A click on a link of a scheme the pane does not show, or on a local file in a page from
// the web, with any button and key, brings one box naming it; a web page's brings none.
void TestPaneBoxes::the_links_a_box_is_for_data() {
    add_columns();
    QTest::newRow("a share") << kShareLink << QStringList{"click"} << QStringList{"smb://host/share"};
    QTest::newRow("a local file") << kFileLink << QStringList{"click"} << QStringList{kPasswd};
    QTest::newRow("a web page") << "<a id=\"spot\" href=\"/other.htm\">a page</a>" << QStringList{"click"} << QStringList{};
    QTest::newRow("an area of a picture")
        << "<img id=\"spot\" usemap=\"#map\" src=\"data:image/gif;base64,R0lGODlhAQABAIAAAP8AAAAAACH5BAAAAAAALAAAAAABAAEAAAICRAEAOw==\">"
           "<map name=\"map\"><area shape=\"rect\" coords=\"0,0,300,80\" href=\"smb://host/area\"></map>"
        << QStringList{"click"} << QStringList{"smb://host/area"};
    QTest::newRow("a zoomed page") << kFileLink << QStringList{"zoom", "click"} << QStringList{kPasswd};
    for (const QString way : {"middle", "shift", "ctrl", "alt"})
        QTest::newRow(qPrintable("a click with " + way)) << kFileLink << QStringList{"click:" + way} << QStringList{kPasswd};
    const QString long_address = "smb://host/" + QString(2000000, u'a');
    QTest::newRow("an address of 2 MB") << "<a id=\"spot\" href=\"" + long_address + "\">long</a>" << QStringList{"click"}
                                        << QStringList{long_address};
}

// In an SVG picture, a shadow root, open or closed, or a frame of any kind; by the mouse or
// by Tab and Enter.
void TestPaneBoxes::wherever_the_link_is_data() {
    add_columns();
    QTest::newRow("a link in an SVG picture")
        << "<svg id=\"spot\"><a href=\"" + kPasswd + "\"><rect width=\"300\" height=\"80\"/></a></svg>"
        << QStringList{"click"} << QStringList{kPasswd};
    QTest::newRow("a link in a closed shadow root") << in_shadow_root("closed", kPasswd) << QStringList{"click"}
                                                    << QStringList{kPasswd};
    QTest::newRow("a link in an open shadow root") << in_shadow_root("open", kPasswd) << QStringList{"click"}
                                                  << QStringList{kPasswd};
    QTest::newRow("a link in a frame")
        << "<iframe id=\"spot\" srcdoc=\"<style>body { margin: 0 }</style><a " + kFill + " href='" + kPasswd + "'>framed</a>\"></iframe>"
        << QStringList{"click"} << QStringList{kPasswd};
    QTest::newRow("a link in a frame of another origin")
        << "<iframe id=\"spot\" src=\"data:text/html,<style>body { margin: 0 }</style><a " + kFill + " href='" + kPasswd +
               "'>framed</a>\"></iframe>"
        << QStringList{"click"} << QStringList{kPasswd};
    QTest::newRow("a link in a frame its page writes")
        << "<iframe id=\"spot\"></iframe><script>var d = document.getElementById('spot').contentDocument;"
           " d.body.style.margin = '0'; d.body.innerHTML = \"<a " + kFill + " href='" + kPasswd + "'>written</a>\";</script>"
        << QStringList{"click"} << QStringList{kPasswd};
    // (The text keeps the focus where it is, on the other link.)
    QTest::newRow("a click beside a link in a closed shadow root, another link focused")
        << "<a href=\"smb://host/share\" style=\"position: absolute; top: 300px\">a share</a><div id=\"spot\"></div>"
           "<script>document.getElementById('spot').attachShadow({mode: 'closed'}).innerHTML ="
           " \"<p style='height: 60px; margin: 0' onmousedown='event.preventDefault()'>text</p><a href='" + kPasswd + "'>in a shadow root</a>\";</script>"
        << QStringList{"plain", "tab", "click"} << QStringList{};
    QTest::newRow("a link in a frame in a closed shadow root")
        << "<div id=\"spot\"></div><script>var r = document.getElementById('spot').attachShadow({mode: 'closed'});"
           " r.innerHTML = \"<iframe style='border: 0; width: 300px; height: 80px' srcdoc='&lt;body style=&quot;margin: 0&quot;&gt;"
           "&lt;a " + QString(kFill).replace(u'\'', "&quot;") + " href=&quot;" + kPasswd + "&quot;&gt;framed&lt;/a&gt;'></iframe>\";</script>"
        << QStringList{"click"} << QStringList{kPasswd};
    QTest::newRow("Tab to a local file, Enter") << kFileLink << QStringList{"plain", "tab", "enter"} << QStringList{kPasswd};
    QTest::newRow("Tab to a link in a closed shadow root, Enter")
        << in_shadow_root("closed", kPasswd) << QStringList{"plain", "tab", "enter"} << QStringList{kPasswd};
    QTest::newRow("Tab to a link in a frame, Enter")
        << "<iframe id=\"spot\" srcdoc=\"<a href='" + kPasswd + "'>framed</a>\"></iframe>"
        << QStringList{"plain", "tab", "enter"} << QStringList{kPasswd};
}

// The page's own handler of the press loads pictures of files, writes the engine's words
// for a refused file to the console, or keeps the page busy.
void TestPaneBoxes::however_busy_the_page_is_data() {
    add_columns();
    QTest::newRow("a local file whose press loads 20 pictures of files")
        << "<a id=\"spot\" href=\"" + kPasswd + "\" onmousedown=\"for (var i = 0; i < 20; ++i)"
           " new Image().src = 'file:///etc/group?' + i\">a file</a>"
        << QStringList{"click"} << QStringList{kPasswd};
    QTest::newRow("a local file whose press writes 20 console lines")
        << "<a id=\"spot\" href=\"" + kPasswd + "\" onmousedown=\"for (var i = 0; i < 20; ++i)"
           " console.log('Not allowed to load local resource: file:///etc/group?' + i)\">a file</a>"
        << QStringList{"click"} << QStringList{kPasswd};
    QTest::newRow("a local file whose press keeps its page busy for 1.5 s")
        << "<a id=\"spot\" href=\"" + kPasswd + "\" onmousedown=\"var t = Date.now(); while (Date.now() - t < 1500) {}\">a file</a>"
        << QStringList{"click"} << QStringList{kPasswd};
}

// Windows the page opens, addresses it changes, places its timers and handlers go to.
void TestPaneBoxes::the_page_by_itself_brings_no_box_and_changes_none_data() {
    add_columns();
    QTest::newRow("a share whose press opens a window to another")
        << "<a id=\"spot\" href=\"smb://host/share\" onmousedown=\"window.open('smb://host/other')\">a share</a>"
        << QStringList{"click"} << QStringList{"smb://host/share"};
    QTest::newRow("a share whose press changes its address")
        << "<a id=\"spot\" href=\"smb://host/share\" onmousedown=\"this.href = 'smb://host/changed'\">a share</a>"
        << QStringList{"click"} << QStringList{"smb://host/share"};
    QTest::newRow("a link whose address the page changes under the pointer")
        << "<a id=\"spot\" href=\"/other.htm\" onmouseover=\"var a = this; setTimeout(function () { a.href = '" + kPasswd +
               "'; }, 300)\">a page</a>"
        << QStringList{"move", "wait", "click"} << QStringList{kPasswd};
    const QString timer = "<script>setInterval(function () { location.href = 'smb://host/timer'; }, 150);</script>";
    QTest::newRow("a page going to a share every 150 ms") << timer << QStringList{"plain", "plain"} << QStringList{};
    QTest::newRow("a share in a page going to another every 150 ms")
        << kShareLink + timer << QStringList{"plain", "click", "plain"} << QStringList{"smb://host/share"};
    // Writing a document anew takes every listener of it and of its window away, the
    // program's own too; the page's own, put back first, keep the user's press and click from
    // reaching any other. So do a frame's, put in it as its page writes it.
    const QString stopper = "['pointerdown', 'mousedown', 'pointerup', 'mouseup', 'click', 'auxclick', 'keydown'].forEach(function (type) {"
                            " w.addEventListener(type, function (e) { e.stopImmediatePropagation();"
                            " if (type !== 'keydown') e.preventDefault(); }, true); });";
    const auto written_anew = [](const QString& listeners) {
        return kShareLink + "<script>if (!window.written) { window.written = true; var html = document.documentElement.outerHTML;"
                            " setTimeout(function () { var w = window; document.open(); " + listeners +
               " document.write(html); document.close(); }); }</script>";
    };
    const QString written = written_anew(stopper);
    QTest::newRow("a share in a page written anew that stops every press and click")
        << written << QStringList{"plain", "click"} << QStringList{"smb://host/share"};
    QTest::newRow("Tab to a share in a page written anew that stops every press and click, Enter")
        << written << QStringList{"plain", "tab", "enter"} << QStringList{"smb://host/share"};
    // (The engine names the focused link where the pointer is on none.)
    QTest::newRow("Tab to a share in a page written anew that stops every press and click, a click beside it")
        << written << QStringList{"plain", "tab", "plain"} << QStringList{};
    QTest::newRow("a share in a page written anew that is busy for 1.5 s at each press and stops it")
        << written_anew("w.addEventListener('mousedown', function () { var t = Date.now(); while (Date.now() - t < 1500) {} }, true); " +
                        stopper)
        << QStringList{"click", "plain"} << QStringList{"smb://host/share"};
    QTest::newRow("a share in a frame its page writes and stops every press and click of")
        << "<script>var f = document.createElement('iframe'); f.id = 'spot'; document.body.appendChild(f); var w = f.contentWindow; " + stopper +
               " w.document.body.style.margin = '0'; w.document.body.innerHTML = \"<a " + kFill +
               " href='smb://host/share'>written</a>\";</script>"
        << QStringList{"click"} << QStringList{"smb://host/share"};
    QTest::newRow("a handler going to a share")
        << "<p id=\"spot\" onclick=\"location.href = 'smb://host/handler'\">a handler</p>" << QStringList{"click"}
        << QStringList{};
    // The program's watcher begins its console lines with a key no page knows; a page writes
    // lines of their form, bare and with 32 characters in the key's place, as it loads and at
    // the user's press.
    QTest::newRow("a page writing the watcher's lines")
        << "<script>function write() { ['', '00000000000000000000000000000000'].forEach(function (key) {"
           " console.debug(key + JSON.stringify({address: 'smb://host/line'})); }); }"
           " write(); document.addEventListener('mousedown', write, true);</script>"
        << QStringList{"plain"} << QStringList{};
    // A click a page makes is no user's: on a share as it loads and at the user's press.
    QTest::newRow("a page clicking a share itself")
        << kShareLink + "<script>var share = document.getElementById('spot'); share.click();"
                        " document.addEventListener('mousedown', function () { share.click(); }, true);</script>"
        << QStringList{"plain"} << QStringList{};
}

QB_WEBENGINE_TEST_MAIN(TestPaneBoxes)
#include "tst_pane_boxes.moc"

// The chart's error box closed with Enter on a real X display under a window manager. The
// box goes on Enter's press, and the window system hands the release to the window the
// keyboard goes back to: the box comes once, and the chart window is in front of the main
// window afterwards, with the keyboard.
#include "market/chart.h"
#include "market/market_windows.h"
#include "platform/qt_platform.h"
#include "shell/mdimain.h"
#include "shell/shell.h"
#include "support/fakes.h"
#include "support/screens_shell.h"
#include "support/x_display.h"

#include <QAction>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QTimer>
#include <algorithm>
#include <memory>
#include <vector>

using namespace qb;
using namespace qb::test;

namespace {

// The real boxes. Each is closed with Enter typed once it has the keyboard, held as a
// person holds it, so that the box is gone before the key comes up; one that comes again and
// again is ended with Escape after a few.
class EnterClosedBoxes : public QtMessagePresenter {
public:
    static constexpr int kMostClosedWithEnter = 4;
    bool started = false;  // the boxes of the start are answered without showing
    QStringList texts;
    QStringList owners;  // the window each stood over
    std::vector<std::unique_ptr<QProcess>> typing;

    bool typing_done() const {
        return std::all_of(typing.begin(), typing.end(), [](const auto& p) { return p->state() == QProcess::NotRunning; });
    }

protected:
    int answer(QMessageBox& box) override {
        if (!started) return QMessageBox::Ok;
        texts << box.text();
        owners << (box.parentWidget() ? box.parentWidget()->window()->objectName() : QString());
        const QString key = texts.size() < kMostClosedWithEnter ? QStringLiteral("Return") : QStringLiteral("Escape");
        QPointer<QMessageBox> shown = &box;
        auto* waiting = new QTimer(&box);
        QObject::connect(waiting, &QTimer::timeout, waiting, [this, shown, waiting, key] {
            if (!shown || !shown->isActiveWindow()) return;
            waiting->stop();
            typing.push_back(std::make_unique<QProcess>());
            typing.back()->start(xdotool_path(), {"key", "--delay", "150", key});
        });
        waiting->start(50);
        return QtMessagePresenter::answer(box);
    }
};

// The real shell with the market windows; the price history service is out of reach.
struct Program : EnterClosedBoxes, ScreensShell {
    Program() : ScreensShell(register_market_windows) {
        Platform p = fx.platform();
        p.messages = this;
        fx.core = std::make_unique<Core>(fx.dir.path(), p);
        fx.start();
        open_shell();
        started = true;
    }
    ~Program() { shell.reset(); }
};

// The program's top-level windows from the bottom up, as the window manager stacks them.
QList<WId> stacking() {
    QList<WId> order;
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return order;
    }
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const QByteArray name("_NET_CLIENT_LIST_STACKING");
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, uint16_t(name.size()), name.data()), nullptr);
    if (atom) {
        xcb_get_property_reply_t* list =
            xcb_get_property_reply(c, xcb_get_property(c, 0, screen->root, atom->atom, XCB_ATOM_WINDOW, 0, 1024), nullptr);
        if (list) {
            const auto* ids = static_cast<const xcb_window_t*>(xcb_get_property_value(list));
            for (int i = 0; i < xcb_get_property_value_length(list) / 4; ++i) order << WId(ids[i]);
            std::free(list);
        }
        std::free(atom);
    }
    xcb_disconnect(c);
    return order;
}

} // namespace

class TestErrorBoxKeys : public QObject {
    Q_OBJECT
private slots:
    void box_closed_with_enter_comes_once_data();
    void box_closed_with_enter_comes_once();
};

void TestErrorBoxKeys::box_closed_with_enter_comes_once_data() {
    QTest::addColumn<bool>("at_open");
    // The user types a symbol and Enter in the chart window.
    QTest::newRow("Enter in the symbol box") << false;
    // F8 on an entry with a symbol: the chart draws as it opens, before it is active.
    QTest::newRow("the first draw as the window opens") << true;
}

void TestErrorBoxKeys::box_closed_with_enter_comes_once() {
    QFETCH(bool, at_open);
    Program f;
    f.mdi->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f.mdi));
    // The pointer away from the program's windows: keys go by the keyboard focus alone.
    QVERIFY(xdotool({"mousemove", "1279", "1023"}));
    f.core().current_entry.entry.symbol = at_open ? QStringLiteral("ACME") : QString();
    QVERIFY(xdotool({"key", "F8"}));
    QTRY_VERIFY(f.shell->is_form_loaded(QStringLiteral("Chart")));
    auto* chart = f.shell->window_as<Chart>(QStringLiteral("Chart"));
    if (!at_open) {
        QVERIFY(QTest::qWaitForWindowActive(chart));
        const QPoint middle = chart->Symbol->mapToGlobal(chart->Symbol->rect().center());
        QVERIFY(xdotool({"mousemove", QString::number(middle.x()), QString::number(middle.y()), "click", "1"}));
        QTRY_COMPARE(QApplication::focusWidget(), chart->Symbol);
        QVERIFY(xdotool({"type", "ACME"}));
        QVERIFY(xdotool({"key", "Return"}));
    }
    // Every box is answered, and nothing comes after the last.
    QTRY_VERIFY(!f.texts.isEmpty());
    QTRY_VERIFY(!QApplication::activeModalWidget() && f.typing_done());
    QTest::qWait(500);
    QVERIFY(!QApplication::activeModalWidget() && f.typing_done());
    QCOMPARE(f.texts, QStringList{"Error: Unable to get Stock Quotes to draw the Chart. Please make sure you are "
                                  "connected to the Internet."});
    // The chart window is back in front, with the keyboard.
    QTRY_VERIFY(stacking().indexOf(chart->winId()) > stacking().indexOf(f.mdi->winId()));
    QVERIFY(stacking().indexOf(f.mdi->winId()) >= 0);
    QTRY_VERIFY(chart->isActiveWindow());
    QCOMPARE(f.owners, QStringList{"Chart"});
}

QB_OPENBOX_TEST_MAIN(TestErrorBoxKeys)

#include "tst_error_box_keys.moc"

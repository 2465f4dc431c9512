// The frame's place and size on a real X display when the first browser pane of a start
// shows a kept page. Each start is a process of its own, with an X server and a window
// manager of its own: the user moves the frame and sizes it at once, and the program takes
// the move in only when the frame has its new size, as on a busy machine; then F4 opens a
// web page entry whose page the program keeps, and the frame gets a new native window for
// the pane. 30 starts under each manager, several at a time (a fault of one start in eight
// passes all 30 less than once in 50 runs): twm, which publishes no frame extents, and
// openbox.
#include "references/savewebpage.h"
#include "references_fixture.h"
#include "support/webengine_test_main.h"
#include "support/x_display.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QWebEngineView>
#include <QWindow>
#include <algorithm>
#include <cstdio>

using namespace qb;
using namespace qb::test;

namespace {

constexpr int kStarts = 30;
// Set in a start's environment: the window manager it runs under.
constexpr char kStartManager[] = "QB_TEST_FRAME_START";

bool framed(xcb_connection_t* c, xcb_window_t window) { return x_frame_of(c, window) != window; }

QString text(const QRect& r) {
    return QStringLiteral("%1x%2+%3+%4").arg(r.width()).arg(r.height()).arg(r.x()).arg(r.y());
}

// Asks for the frame's new size, as a user's resize right after the move does, as the
// program starts to take in the move, and holds the program until the window manager has
// given the size: the program measures the frame when it has its new size already, as on
// a busy machine.
struct SizedAsTheMoveIsTakenIn : QObject {
    SizedAsTheMoveIsTakenIn(QWidget* frame, xcb_connection_t* user, QSize size)
        : native_(frame->windowHandle()), window_(xcb_window_t(frame->internalWinId())), user_(user), size_(size),
          place_(native_->position()) {
        // Qt tells the native window first, and measures the frame for the widget then.
        native_->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override {
        if ((event->type() != QEvent::Move && event->type() != QEvent::Resize) || given.isValid() ||
            native_->position() == place_)
            return false;
        const xcb_window_t frame = x_frame_of(user_, window_);
        const QSize frame_size = x_geometry(user_, frame).size();
        const uint32_t size[] = {uint32_t(size_.width()), uint32_t(size_.height())};
        xcb_configure_window(user_, window_, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, size);
        xcb_flush(user_);
        // Until the window has the size, and the manager's frame around it too.
        for (int waited = 0; waited < 10000; waited += 10) {
            if (x_geometry(user_, window_).size() == size_ && x_geometry(user_, frame).size() != frame_size) break;
            QThread::msleep(10);
        }
        given = x_geometry(user_, window_);
        return false;
    }
    QWindow* native_;
    xcb_window_t window_;
    xcb_connection_t* user_;
    QSize size_;
    QPoint place_;  // before the move
    QRect given;  // where the window manager put the frame, and its size
};

} // namespace

// One start, in a process of its own.
class TestOneStart : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { SaveWebPage::start_page = QStringLiteral("about:blank"); }
    void first_pane_of_the_start();
};

void TestOneStart::first_pane_of_the_start() {
    xcb_connection_t* user = xcb_connect(nullptr, nullptr);
    QVERIFY(!xcb_connection_has_error(user));
    ReferencesFixture f;
    // A web page entry whose page the program keeps, in the folder it was kept in.
    const QString page = f.fx.path("Acme/page.htm");
    QVERIFY(QDir().mkpath(f.fx.path("Acme")));
    write_file(page, "<html><head><title>Acme</title></head><body>Kept page</body></html>");
    SummaryEntry* entry = start_new_entry(f.core());
    QVERIFY(entry);
    entry->transaction = "Web Page";
    entry->security = "Acme";
    entry->web.present = kTrue;
    entry->web.address = page;
    entry->web.reference_name = "page";
    QVERIFY(f.core().save_entry());
    f.restart();
    MDIMain* mdi = f.mdi;
    // The window manager has framed the frame, and the frame has its size of a start.
    QTRY_VERIFY(mdi->windowHandle() && mdi->windowHandle()->isExposed());
    QTRY_VERIFY(framed(user, xcb_window_t(mdi->internalWinId())));
    QTRY_COMPARE(mdi->frameGeometry().size(), QSize(twips_to_px(11900), twips_to_px(8310)));

    // The user moves the frame to the screen's corner and makes it 1270 by 1000.
    SizedAsTheMoveIsTakenIn sizer(mdi, user, QSize(1270, 1000));
    const uint32_t corner[] = {0, 0};
    xcb_configure_window(user, xcb_window_t(mdi->internalWinId()), XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, corner);
    xcb_flush(user);
    QTRY_VERIFY2(sizer.given.isValid(), "the window manager did not move the frame");
    QCOMPARE(sizer.given.size(), QSize(1270, 1000));
    (void)QTest::qWaitFor([&] { return mdi->size() == sizer.given.size(); }, 3000);
    QTest::qWait(200);

    // F4 on the entry: its kept page in the start's first pane, and the frame's new native window.
    const auto before = xcb_window_t(mdi->internalWinId());
    auto* e = f.window<SaveWebPage>("SaveWebPage");
    QVERIFY(e);
    QSignalSpy loaded(e->WebBrowser1, &QWebEngineView::loadFinished);
    f.open_entry(f.last_live_entry());
    QVERIFY(loaded.wait(60000));
    QVERIFY(loaded.last().value(0).toBool());
    QCOMPARE(e->WebBrowser1->url(), QUrl::fromLocalFile(page));
    QTRY_VERIFY(mdi->internalWinId() != 0 && xcb_window_t(mdi->internalWinId()) != before);
    const auto renewed = xcb_window_t(mdi->internalWinId());
    QTRY_VERIFY(mdi->windowHandle()->isExposed());
    QTRY_VERIFY(framed(user, renewed));
    QTest::qWait(300);

    const QRect after = x_geometry(user, renewed);
    std::printf("frame %s as the window manager made it, %s after the first pane\n", qPrintable(text(sizer.given)),
                qPrintable(text(after)));
    std::fflush(stdout);
    QCOMPARE(after, sizer.given);
    xcb_disconnect(user);
}

class TestFirstPaneFrame : public QObject {
    Q_OBJECT
private slots:
    void frame_keeps_its_place_and_size_data();
    void frame_keeps_its_place_and_size();
};

void TestFirstPaneFrame::frame_keeps_its_place_and_size_data() {
    QTest::addColumn<QByteArray>("manager");
    QTest::newRow("twm") << QByteArray("twm");
    QTest::newRow("openbox") << QByteArray("openbox");
}

void TestFirstPaneFrame::frame_keeps_its_place_and_size() {
    QFETCH(QByteArray, manager);
    // Each start has its own display: several run at once.
    const int at_once = std::clamp(QThread::idealThreadCount() / 2, 2, 6);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(kStartManager, manager);
    QList<QProcess*> running;
    // What each failed start told, and how many told it.
    QMap<QString, int> faults;
    int failed = 0;
    int started = 0;
    auto finish = [&](QProcess* p) {
        if (p->exitStatus() != QProcess::NormalExit || p->exitCode() != 0) {
            ++failed;
            const QString out = QString::fromLocal8Bit(p->readAllStandardOutput());
            const QRegularExpressionMatch told =
                QRegularExpression("^frame .*$", QRegularExpression::MultilineOption).match(out);
            ++faults[told.hasMatch() ? told.captured()
                                     : out.right(600) + QString::fromLocal8Bit(p->readAllStandardError()).right(600)];
        }
        delete p;
    };
    while (started < kStarts || !running.isEmpty()) {
        while (started < kStarts && running.size() < at_once) {
            auto* p = new QProcess;
            p->setProcessEnvironment(env);
            p->start(QCoreApplication::applicationFilePath(), {});
            running << p;
            ++started;
        }
        for (QProcess* p : running)
            if (p->waitForFinished(20)) {
                running.removeOne(p);
                finish(p);
                break;
            }
    }
    QString told;
    for (auto i = faults.cbegin(); i != faults.cend(); ++i)
        told += QStringLiteral("\n%1 x %2").arg(i.value()).arg(i.key());
    QVERIFY2(failed == 0, qPrintable(QStringLiteral("%1 of %2 starts under %3:").arg(failed).arg(kStarts).arg(
                                         QString::fromLatin1(manager)) +
                                     told));
}

int main(int argc, char** argv) {
    const QByteArray manager = qgetenv(kStartManager);
    if (manager.isEmpty()) {
        QCoreApplication app(argc, argv);
        TestFirstPaneFrame tc;
        QTEST_SET_MAIN_SOURCE_PATH
        return QTest::qExec(&tc, argc, argv);
    }
    XDisplay display;
    if (!display.start()) return 1;
    // Without it twm asks the user to place each new window with the pointer.
    QTemporaryDir config;
    const QString twmrc = config.filePath("twmrc");
    write_file(twmrc, "RandomPlacement\n");
    const QList<QByteArray> arguments =
        manager == "twm" ? QList<QByteArray>{"-f", QFile::encodeName(twmrc)} : QList<QByteArray>{};
    if (!display.start_window_manager(manager, arguments)) return 1;
    prepare_webengine();
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestOneStart tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_first_pane_frame.moc"

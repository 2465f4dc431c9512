// Every window and dialog the program opens comes up wholly inside the screen's available
// area, the window manager's frame included, wherever the main window stands: at 1280 x 1024
// and at 1024 x 768, under openbox with a panel along the bottom (its smart placement, its
// frames) and under twm (its placement in a cascade, its frames drawn as X borders). Each
// screen is a process of its own with an X server of its own; they run at once.
#include "checklists/checklists_windows.h"
#include "core/text_helpers.h"
#include "journal/title.h"
#include "market/market_windows.h"
#include "market/research.h"
#include "platform/qt_platform.h"
#include "references/references_windows.h"
#include "reports/report.h"
#include "reports/reports_windows.h"
#include "shell/mdimain.h"
#include "shell/shell.h"
#include "shell/startup.h"
#include "shell/user_update.h"
#include "support/painted_text.h"
#include "support/screens_shell.h"
#include "support/webengine_test_main.h"
#include "support/x_display.h"

#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <functional>

using namespace qb;
using namespace qb::test;

namespace {

// Set in a child's environment: the size of its X server's screen and the window manager.
constexpr char kScreen[] = "QB_TEST_SCREEN";
constexpr int kPanelHeight = 30;

QString text(const QRect& r) {
    return QStringLiteral("%1x%2+%3+%4").arg(r.width()).arg(r.height()).arg(r.x()).arg(r.y());
}

xcb_connection_t* g_x = nullptr;
QByteArray g_manager;

xcb_atom_t atom(const char* name) {
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(g_x, xcb_intern_atom(g_x, 0, uint16_t(qstrlen(name)), name), nullptr);
    const xcb_atom_t a = reply ? reply->atom : XCB_NONE;
    std::free(reply);
    return a;
}

// A panel along the bottom of the screen, as a desktop has one: the window manager takes it
// off the area it gives the windows.
void add_panel() {
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(g_x)).data;
    const xcb_window_t panel = xcb_generate_id(g_x);
    const int top = screen->height_in_pixels - kPanelHeight;
    xcb_create_window(g_x, XCB_COPY_FROM_PARENT, panel, screen->root, 0, int16_t(top), screen->width_in_pixels,
                      kPanelHeight, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
    const xcb_atom_t dock = atom("_NET_WM_WINDOW_TYPE_DOCK");
    xcb_change_property(g_x, XCB_PROP_MODE_REPLACE, panel, atom("_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, 32, 1, &dock);
    const uint32_t strut[12] = {0, 0, 0, kPanelHeight, 0, 0, 0, 0, 0, 0, 0, uint32_t(screen->width_in_pixels - 1)};
    xcb_change_property(g_x, XCB_PROP_MODE_REPLACE, panel, atom("_NET_WM_STRUT_PARTIAL"), XCB_ATOM_CARDINAL, 32, 12,
                        strut);
    xcb_change_property(g_x, XCB_PROP_MODE_REPLACE, panel, atom("_NET_WM_STRUT"), XCB_ATOM_CARDINAL, 32, 4, strut);
    xcb_map_window(g_x, panel);
    xcb_flush(g_x);
}

// Where the window stands on the screen, the window manager's frame included, once the
// manager has framed it and it has stood still for a moment.
QRect settled_frame(const QWidget* w) {
    const auto own = xcb_window_t(w->internalWinId());
    if (!own) return QRect();
    QDeadlineTimer framing(5000);
    while (x_frame_of(g_x, own) == own && !framing.hasExpired()) QTest::qWait(20);
    QRect last;
    int still = 0;
    for (QDeadlineTimer settling(5000); still < 4 && !settling.hasExpired(); QTest::qWait(30)) {
        const QRect now = x_geometry(g_x, x_frame_of(g_x, own));
        still = now == last ? still + 1 : 0;
        last = now;
    }
    return last;
}

// Waits, up to 5 s, until the window's frame is as wanted; its frame then.
QRect frame_once(const QWidget* w, const std::function<bool(const QRect&)>& wanted) {
    QRect frame;
    for (QDeadlineTimer waiting(5000); !wanted(frame = settled_frame(w)) && !waiting.hasExpired();) QTest::qWait(20);
    return frame;
}

struct Seen {
    QString name;
    QRect frame;
    QStringList cut;  // a box's text painted past the edge of its label
};

// Measures each modal dialog as it comes up, once the window manager has framed it and it
// stands still, then closes it as Cancel or Escape would.
class DialogCloser : public QObject {
public:
    QList<Seen> seen;
    DialogCloser() {
        timer_.setInterval(30);
        connect(&timer_, &QTimer::timeout, this, &DialogCloser::look);
        timer_.start();
    }

private:
    void look() {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible() || !dialog->internalWinId()) return;
        const auto own = xcb_window_t(dialog->internalWinId());
        if (dialog != watched_) {
            watched_ = dialog;
            still_ = 0;
            last_ = QRect();
            framing_ = QDeadlineTimer(5000);
        }
        if (x_frame_of(g_x, own) == own && !framing_.hasExpired()) return;
        const QRect now = x_geometry(g_x, x_frame_of(g_x, own));
        still_ = now == last_ ? still_ + 1 : 0;
        last_ = now;
        if (still_ < 4) return;
        QString name = dialog->windowTitle();
        QStringList cut;
        if (auto* box = qobject_cast<QMessageBox*>(dialog)) {
            name += u' ' + box->text().left(40).replace(u'\n', u' ');
            if (auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label")))
                cut = painted_past_right_edge(label);
        }
        seen << Seen{name, now, cut};
        watched_ = nullptr;
        dialog->reject();
    }
    QTimer timer_;
    QPointer<QDialog> watched_;
    QRect last_;
    int still_ = 0;
    QDeadlineTimer framing_;
};

void register_all_windows(Shell& s) {
    register_journal_windows(s);
    register_checklists_windows(s);
    register_references_windows(s);
    register_market_windows(s);
    register_reports_windows(s);
}

// The whole program with its real message boxes, dialogs and printer dialog.
struct Program : ScreensShell {
    Program() : ScreensShell(register_all_windows) {
        Platform p = fx.platform();
        p.messages = &boxes;
        p.dialogs = &dialogs;
        p.printer = &printer;
        fx.core = std::make_unique<Core>(fx.dir.path(), p);
        fx.start();
        open_shell();
    }
    ~Program() { shell.reset(); }
    void trigger(const char* item) { mdi->menu_item(QString::fromLatin1(item))->trigger(); }

    QtMessagePresenter boxes;
    QtDialogs dialogs;
    QtPrinter printer;
};

} // namespace

// The windows on one screen, in the process that has it.
class TestOneScreen : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase() { xcb_disconnect(g_x); }
    void start_inside_the_available_area_data();
    void start_inside_the_available_area();
    void windows_inside_the_available_area_data();
    void windows_inside_the_available_area();
};

void TestOneScreen::initTestCase() {
    g_x = xcb_connect(nullptr, nullptr);
    QVERIFY(!xcb_connection_has_error(g_x));
    // twm knows no panels.
    if (g_manager != "openbox") return;
    add_panel();
    const QScreen* screen = QGuiApplication::primaryScreen();
    QTRY_COMPARE(screen->availableGeometry().height(), screen->geometry().height() - kPanelHeight);
}

namespace {

// Prints each window's frame for the figures, and says which lie outside the area or cut
// their text off.
QStringList outside(const QList<Seen>& seen, const QRect& area, const QString& row) {
    QStringList out;
    for (const Seen& s : seen) {
        std::printf("  %-56s %-28s %s\n", qPrintable(row), qPrintable(s.name.left(28)), qPrintable(text(s.frame)));
        if (!area.contains(s.frame)) out << s.name + u' ' + text(s.frame);
        if (!s.cut.isEmpty()) out << s.name + QStringLiteral(" with its text cut off at the edge: ") + s.cut.join(u' ');
    }
    std::fflush(stdout);
    return out;
}

} // namespace

void TestOneScreen::start_inside_the_available_area_data() {
    QTest::addColumn<QString>("shown");  // the window the start shows beside the main window
    QTest::newRow("the tour") << "Tour";
    QTest::newRow("the tips") << "Tips";
}

// The program's own start: the main window where the window manager puts it, and the tour
// or the tips placed beside it before the window manager has framed it.
void TestOneScreen::start_inside_the_available_area() {
    QFETCH(QString, shown);
    DialogCloser closer;
    CoreFixture fx;
    if (shown == u"Tips")
        write_file(fx.path("pref.dat"), (make_tag("tiponstartup", "y") + make_tag("touronstartup", "n")).toLatin1());
    QtMessagePresenter boxes;
    Platform p = fx.platform();
    p.messages = &boxes;
    std::unique_ptr<RunningProgram> run = Main(p, fx.dir.path(), register_all_windows);
    QVERIFY(run);
    QWidget* mdi = run->shell->mdi();
    QWidget* beside = run->shell->loaded_window(shown);
    QVERIFY(beside && beside->isVisible());
    QList<Seen> seen{{"MDIMain", settled_frame(mdi), {}}, {shown, settled_frame(beside), {}}};
    seen << closer.seen;
    const QRect avail = mdi->screen()->availableGeometry();
    const QStringList out = outside(seen, avail, QStringLiteral("start, ") + shown);
    QVERIFY2(out.isEmpty(), qPrintable(out.join(u", ") + QStringLiteral(" outside the available area %1").arg(text(avail))));
}

void TestOneScreen::windows_inside_the_available_area_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("frame_at");  // where the frame stands
    const QStringList windows{"Tour", "Tips", "About", "Customize Preferences", "Chart", "News", "Quotes", "Research",
                              "Create Reports", "Save Report As", "message over Create Reports", "button name",
                              "question", "folder picker", "open file", "input box", "printer", "wait", "TestVarData",
                              "import message of a long count", "delete question of a long caption",
                              "message of the most lines"};
    const QStringList places{"start", "the middle, the tour up", "maximised", "bottom right",
                             "half past the right edge"};
    for (const QString& w : windows)
        for (const QString& p : places) QTest::newRow(qPrintable(w + QStringLiteral(", frame at ") + p)) << w << p;
}

void TestOneScreen::windows_inside_the_available_area() {
    QFETCH(QString, window);
    QFETCH(QString, frame_at);
    DialogCloser closer;  // from the start: a new program folder has a word to say
    Program f;
    MDIMain* mdi = f.mdi;
    const QRect avail = mdi->screen()->availableGeometry();
    const QRect start = settled_frame(mdi);
    QVERIFY(start.isValid());
    if (frame_at == u"maximised") {
        if (g_manager != "openbox") QSKIP("twm does not maximise windows");
        mdi->showMaximized();
        QCOMPARE(frame_once(mdi, [&](const QRect& r) { return r.width() == avail.width(); }).width(), avail.width());
    } else if (frame_at != u"start") {
        QPoint to = avail.center() - QPoint(start.width(), start.height()) / 2;
        if (frame_at == u"bottom right") to = avail.bottomRight() - QPoint(start.width(), start.height()) + QPoint(1, 1);
        if (frame_at == u"half past the right edge") to = QPoint(avail.right() - start.width() / 2, avail.top() + 100);
        mdi->move(to);
        QCOMPARE(frame_once(mdi, [&](const QRect& r) { return r.topLeft() == to; }).topLeft(), to);
    }
    const QRect frame = settled_frame(mdi);
    // As at a start: the tour stands beside the frame.
    if (frame_at.contains(u"tour")) {
        f.trigger("mnuTour");
        QVERIFY(settled_frame(f.shell->loaded_window(QStringLiteral("Tour"))).isValid());
    }
    closer.seen.clear();

    QString opened;  // the window of the registry the row opens
    QString dialog;  // how the title of the dialog the row opens starts
    if (window == u"Tour") {
        f.trigger("mnuTour"), opened = "Tour";
    } else if (window == u"Tips") {
        f.trigger("mnuTips"), opened = "Tips";
    } else if (window == u"About") {
        f.trigger("mnuAbout"), opened = "Aboutbox";
    } else if (window == u"Customize Preferences") {
        f.trigger("mnuCustom"), opened = "Custom";
    } else if (window == u"Chart") {
        f.trigger("mnuChart"), opened = "Chart";
    } else if (window == u"News") {
        f.trigger("mnuNews"), opened = "News";
    } else if (window == u"Quotes") {
        f.trigger("mnuQuotes"), opened = "Quotes";
    } else if (window == u"Research") {
        f.trigger("mnuWeb"), opened = "Research";
    } else if (window == u"TestVarData") {
        show_window(opened = "TestVarData");
    } else if (window == u"wait") {
        f.core().hooks.user_update_set_message(QStringLiteral("Please Wait..."), wait_internet);
        opened = "UserUpdate";
    } else if (window.contains(u"Create Reports") || window == u"Save Report As") {
        f.trigger("mnuReport");
        opened = "Report";
        auto* report = f.shell->window_as<Report>(opened);
        QVERIFY(report);
        if (window == u"Save Report As") {
            for (QCheckBox* all : {report->all_dates_checkbox, report->all_securities_checkbox, report->all_trans_checkbox})
                all->click();
            dialog = "Quorbelix Save Report As";
        } else if (window != u"Create Reports") {
            dialog = "Quorbelix Error: Please enter a valid Start Date";
        }
        if (!dialog.isEmpty()) {
            QVERIFY(settled_frame(report).isValid());
            report->Do_report->click();
        }
    } else if (window == u"button name") {
        f.trigger("mnuWeb");
        auto* research = f.shell->window_as<Research>(QStringLiteral("Research"));
        QVERIFY(settled_frame(research).isValid());
        research->New_Button->click();
        opened = "Research", dialog = "Button Name";
    } else if (window == u"question") {
        f.trigger("mnuRestore"), dialog = "Quorbelix WARNING: Restoring";
    } else if (window == u"folder picker") {
        f.trigger("mnuBackup"), dialog = "Please Select or Create a Folder";
    } else if (window == u"open file") {
        f.trigger("mnuImportChecklist"), dialog = "Import Checklist";
    } else if (window == u"input box") {
        f.dialogs.input_box(QStringLiteral("Start at vardata file index: "), QStringLiteral("Quorbelix"), QString());
        dialog = "Quorbelix";
    } else if (window == u"printer") {
        f.trigger("mnuPrint"), dialog = "Quorbelix Print";
    } else if (window == u"import message of a long count") {
        // A word wider than the screen.
        const QString file = f.fx.path(QStringLiteral("list.txt"));
        write_file(file, ("Quorbelix\r\n" + make_tag("Name", "Growth") + make_tag("TotalItems", QString(300, u'9'))).toLatin1());
        Checklist record;
        f.core().import_checklist(record, file);
        dialog = "Quorbelix Error: Unable to read the imported";
    } else if (window == u"delete question of a long caption") {
        f.core().custom_links = make_tag("numlinks", "1") + make_tag("button1", QString(300, u'W')) +
                                make_tag("link1", "http://example.com/") + make_tag("desc1", "A site");
        f.trigger("mnuWeb");
        auto* research = f.shell->window_as<Research>(QStringLiteral("Research"));
        QVERIFY(settled_frame(research).isValid());
        QTest::mouseClick(research->Web_url[0], Qt::LeftButton);
        research->Delete_Button->click();
        opened = "Research", dialog = "Quorbelix Are you sure you want to DELETE";
    } else if (window == u"message of the most lines") {
        QString lines;
        for (int i = 1; i <= 60; ++i) lines += QStringLiteral("Line %1\n").arg(i);
        f.core().show_message(msg_error, lines);
        dialog = "Quorbelix Error: Line 1";
    }

    QList<Seen> seen;
    if (!opened.isEmpty()) {
        QWidget* w = f.shell->loaded_window(opened);
        QVERIFY(w && w->isVisible());
        seen.prepend(Seen{opened, settled_frame(w), {}});
    }
    if (!dialog.isEmpty()) QTRY_VERIFY_WITH_TIMEOUT(!closer.seen.isEmpty(), 15000);
    seen << closer.seen;
    if (!dialog.isEmpty()) QVERIFY2(closer.seen.first().name.startsWith(dialog), qPrintable(closer.seen.first().name));

    const QStringList out = outside(seen, avail, window + QStringLiteral(", frame at ") + frame_at + u' ' + text(frame));
    QVERIFY2(out.isEmpty(), qPrintable(out.join(u", ") + QStringLiteral(" outside the available area %1").arg(text(avail))));
}

// Runs the windows of each screen in a process of its own, all at once.
class TestWindowsOnScreen : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void each_screen_data();
    void each_screen();

private:
    QHash<QByteArray, QProcess*> children_;
};

namespace {
QList<QByteArray> screens() {
    QList<QByteArray> all;
    for (const char* manager : {"openbox", "twm"})
        for (const char* size : {"1280x1024", "1024x768"}) all << QByteArray(size) + ' ' + manager;
    return all;
}
} // namespace

void TestWindowsOnScreen::initTestCase() {
    for (const QByteArray& screen : screens()) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(kScreen, QString::fromLatin1(screen));
        auto* child = new QProcess(this);
        child->setProcessEnvironment(env);
        child->setProcessChannelMode(QProcess::MergedChannels);
        child->start(QCoreApplication::applicationFilePath(), {});
        children_.insert(screen, child);
    }
}

void TestWindowsOnScreen::each_screen_data() {
    QTest::addColumn<QByteArray>("screen");
    for (const QByteArray& screen : screens()) QTest::newRow(screen.constData()) << screen;
}

void TestWindowsOnScreen::each_screen() {
    QFETCH(QByteArray, screen);
    QProcess* child = children_.value(screen);
    // No limit of its own: a child left behind finishes its rows and ends its X server.
    QVERIFY(child->waitForFinished(-1));
    std::printf("%s", child->readAll().constData());
    std::fflush(stdout);
    QVERIFY2(child->exitStatus() == QProcess::NormalExit && child->exitCode() == 0,
             qPrintable(QStringLiteral("on the screen %1").arg(QString::fromLatin1(screen))));
}

int main(int argc, char** argv) {
    const QList<QByteArray> screen = qgetenv(kScreen).split(' ');
    if (screen.size() != 2) {
        // The children take as long as their rows; CTest's limit is the one that counts.
        if (!qEnvironmentVariableIsSet("QTEST_FUNCTION_TIMEOUT")) qputenv("QTEST_FUNCTION_TIMEOUT", "3600000");
        QCoreApplication app(argc, argv);
        TestWindowsOnScreen tc;
        QTEST_SET_MAIN_SOURCE_PATH
        return QTest::qExec(&tc, argc, argv);
    }
    XDisplay display;
    if (!display.start(screen[0])) return 1;
    g_manager = screen[1];
    // Without it twm asks the user to place each new window with the pointer.
    QTemporaryDir config;
    const QString twmrc = config.filePath("twmrc");
    write_file(twmrc, "RandomPlacement\n");
    const QList<QByteArray> arguments =
        g_manager == "twm" ? QList<QByteArray>{"-f", QFile::encodeName(twmrc)} : QList<QByteArray>{};
    if (!display.start_window_manager(g_manager, arguments)) return 1;
    prepare_webengine();
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestOneScreen tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_windows_on_screen.moc"

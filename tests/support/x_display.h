#pragma once
// A private X server (Xvfb) for a test that needs real windows and real key events: the
// window system's focus and the native windows' lives, which the offscreen platform has
// not; a window manager on it if asked. The server picks a free display number itself,
// so tests may run side by side.
// Started before the application object exists, so without QProcess.
#include <QApplication>
#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QRect>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QtTest>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>
#include <xcb/xcb.h>

extern char** environ;

namespace qb::test {

// xdotool, which types and clicks on the test's display; empty when it is not installed.
inline QString xdotool_path() { return QStandardPaths::findExecutable(QStringLiteral("xdotool")); }

// Runs xdotool and waits until it is done: what it typed has reached the window system,
// and the program handles it after.
inline bool xdotool(const QStringList& args) {
    QProcess p;
    p.start(xdotool_path(), args);
    return p.waitForFinished(10000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// The window's place on the screen and its size, its X border included, as the X server has
// them now. (A window manager may draw part of its frame as that border: twm does.)
inline QRect x_geometry(xcb_connection_t* c, xcb_window_t window) {
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    xcb_get_geometry_reply_t* size = xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr);
    xcb_translate_coordinates_reply_t* place =
        xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, window, root, 0, 0), nullptr);
    QRect rect;
    if (size && place) {
        const int border = size->border_width;
        rect = QRect(place->dst_x - border, place->dst_y - border, size->width + 2 * border, size->height + 2 * border);
    }
    std::free(size);
    std::free(place);
    return rect;
}

// The window manager's frame around the window: its window on the root. The window itself
// until the manager has put it in a frame.
inline xcb_window_t x_frame_of(xcb_connection_t* c, xcb_window_t window) {
    for (;;) {
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr);
        const bool top = !tree || tree->parent == tree->root || tree->parent == XCB_NONE;
        const xcb_window_t parent = tree ? tree->parent : XCB_NONE;
        std::free(tree);
        if (top) return window;
        window = parent;
    }
}

class XDisplay {
public:
    XDisplay() = default;
    XDisplay(const XDisplay&) = delete;
    XDisplay& operator=(const XDisplay&) = delete;
    ~XDisplay() {
        for (pid_t pid : {manager_, server_}) {
            if (pid <= 0) continue;
            ::kill(pid, SIGTERM);
            ::waitpid(pid, nullptr, 0);
        }
    }

    // Starts the server with a screen of this size ("1280x1024") and points this process at
    // it (DISPLAY, the xcb platform). Returns false, having said why, when there is no server
    // to be had.
    bool start(const QByteArray& screen_size = "1280x1024") {
        const QByteArray xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb")).toLocal8Bit();
        if (xvfb.isEmpty()) return fail("Xvfb is not installed (scripts/test installs it)");
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) return fail("no pipe");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 3);  // dup2 clears close-on-exec
        // -noreset: by default the server starts afresh whenever its last client leaves, and
        // refuses the clients that connect meanwhile. The check that the window manager is
        // up connects and leaves before the manager's own connection may be in.
        const QByteArray screen = screen_size + "x24";
        const char* argv[] = {xvfb.constData(), "-displayfd", "3", "-screen", "0", screen.constData(), "-nolisten", "tcp",
                              "-noreset", nullptr};
        const int spawned = posix_spawn(&server_, xvfb.constData(), &actions, nullptr, const_cast<char**>(argv), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        if (spawned != 0) {
            server_ = 0;
            ::close(fds[0]);
            return fail("Xvfb could not be started");
        }
        QByteArray number;
        pollfd p{fds[0], POLLIN, 0};
        char c = 0;
        while (::poll(&p, 1, 20000) > 0 && ::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        ::close(fds[0]);
        if (number.isEmpty()) return fail("Xvfb gave no display");
        qputenv("DISPLAY", ':' + number);
        qputenv("QT_QPA_PLATFORM", "xcb");
        return true;
    }

    // Starts a window manager on the display, with these arguments, and waits until it
    // manages windows.
    bool start_window_manager(const QByteArray& name, const QList<QByteArray>& arguments = {}) {
        const QByteArray program = QStandardPaths::findExecutable(QString::fromLocal8Bit(name)).toLocal8Bit();
        if (program.isEmpty()) return fail("the window manager is not installed (scripts/test installs it)");
        std::vector<const char*> argv{program.constData()};
        for (const QByteArray& argument : arguments) argv.push_back(argument.constData());
        argv.push_back(nullptr);
        const int spawned =
            posix_spawn(&manager_, program.constData(), nullptr, nullptr, const_cast<char**>(argv.data()), environ);
        if (spawned != 0) {
            manager_ = 0;
            return fail("the window manager could not be started");
        }
        if (!framed_by_window_manager()) return fail("the window manager did not come up");
        return true;
    }

private:
    // Whether a window mapped on the display gets the window manager's frame, within 10 s.
    // A manager takes in the windows already mapped as it starts, so one window will do.
    static bool framed_by_window_manager() {
        xcb_connection_t* c = xcb_connect(nullptr, nullptr);
        bool framed = false;
        if (!xcb_connection_has_error(c)) {
            const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
            const xcb_window_t probe = xcb_generate_id(c);
            const uint32_t events = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
            xcb_create_window(c, XCB_COPY_FROM_PARENT, probe, screen->root, 0, 0, 1, 1, 0,
                              XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_EVENT_MASK, &events);
            xcb_map_window(c, probe);
            xcb_flush(c);
            pollfd p{xcb_get_file_descriptor(c), POLLIN, 0};
            for (int waited = 0; !framed && waited < 10000; waited += 50) {
                while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
                    framed = framed || (event->response_type & 0x7f) == XCB_REPARENT_NOTIFY;
                    std::free(event);
                }
                if (!framed) ::poll(&p, 1, 50);
            }
            xcb_destroy_window(c, probe);
            xcb_flush(c);
        }
        xcb_disconnect(c);
        return framed;
    }

    static bool fail(const char* why) {
        std::fprintf(stderr, "No X server for this test: %s\n", why);
        return false;
    }
    pid_t server_ = 0;
    pid_t manager_ = 0;
};

} // namespace qb::test

// A test main for tests of real windows: the tests run on an X display of their own under
// openbox, and xdotool types and clicks there. Use it in place of QTEST_MAIN.
#define QB_OPENBOX_TEST_MAIN(TestObject)                                                                             \
    int main(int argc, char** argv) {                                                                                \
        qb::test::XDisplay display;                                                                                  \
        if (!display.start() || !display.start_window_manager("openbox")) return 1;                                  \
        if (qb::test::xdotool_path().isEmpty()) {                                                                    \
            std::fprintf(stderr, "xdotool is not installed (scripts/test installs it)\n");                           \
            return 1;                                                                                                \
        }                                                                                                            \
        QApplication app(argc, argv);                                                                                \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                                     \
        if (QGuiApplication::platformName() != QLatin1String("xcb")) {                                               \
            std::fprintf(stderr, "Qt did not take the test's X display\n");                                          \
            return 1;                                                                                                \
        }                                                                                                            \
        TestObject tc;                                                                                               \
        QTEST_SET_MAIN_SOURCE_PATH                                                                                   \
        return QTest::qExec(&tc, argc, argv);                                                                        \
    }

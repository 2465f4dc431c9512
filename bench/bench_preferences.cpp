// Customize Preferences on a pref.dat that holds as many transaction types as a start reads
// (1 MiB and 64 KiB): the window opened and painted, Activate Changes pressed on the list as
// it came, and pressed while the transaction editor is open (its type list is rebuilt); a
// key typed in the middle of the list, painted.
// The other windows that list the types on the same pref.dat: Charts and Create Reports
// opened and painted, and the transaction editor's list dropped.
// Three shapes of list: short names without blanks (one run that no line may be broken
// in), names of words, and one type of 1 MB among short ones (a list Activate Changes
// refuses, so the box shows it again). Each figure is taken on fresh starts that read
// pref.dat, which the program saved itself.
// Runs offscreen: QT_QPA_PLATFORM=offscreen bench_preferences [rounds]
#include "bench/bench_support.h"
#include "journal/addentry.h"
#include "journal/title.h"
#include "market/market_windows.h"
#include "reports/reports_windows.h"
#include "shell/command.h"
#include "shell/custom.h"
#include "shell/mdimain.h"
#include "shell/shell.h"
#include "shell/startup.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <cstdio>
#include <functional>
#include <memory>
#include <unistd.h>

using namespace qb;

namespace {

constexpr qint64 kMostRead = (qint64(1) << 20) + (qint64(64) << 10);

class BenchScreen : public ScreenInfo {
public:
    int screen_width_pixels() const override { return 1280; }
};

// The program started on folder with the journal's windows.
struct Started {
    BenchScreen screen;
    std::unique_ptr<RunningProgram> program;
    Started(Platform platform, const QString& folder) {
        platform.screen = &screen;
        program = Main(platform, folder, [](Shell& s) {
            register_journal_windows(s);
            register_market_windows(s);
            register_reports_windows(s);
        });
    }
    Shell& shell() { return *program->shell; }
    Custom* open_custom() {
        shell().mdi()->menu_item(QStringLiteral("mnuCustom"))->trigger();
        QCoreApplication::processEvents();
        auto* w = dynamic_cast<Custom*>(shell().loaded_window(QStringLiteral("Custom")));
        w->grab();
        return w;
    }
    // The window a menu item shows, painted.
    void open_by_menu(const char* item, const char* window) {
        shell().mdi()->menu_item(QString::fromLatin1(item))->trigger();
        QCoreApplication::processEvents();
        shell().loaded_window(QString::fromLatin1(window))->grab();
    }
};

// Types made by make_type(i) until pref.dat would pass what a start reads; the program
// saves them after a start. Returns the number of types.
int write_full_pref(const QString& folder, Platform platform, const std::function<QString(int)>& make_type) {
    Started s(platform, folder);
    Core& c = *s.program->core;
    c.tiponstartup = "n";
    c.touronstartup = "n";
    c.trans_type = QStringList{make_type(0)};
    c.save_preferences();
    qint64 size = QFileInfo(c.data_path(c.pref_filename)).size();
    for (QString next = make_type(1); size + next.size() + 1 <= kMostRead; next = make_type(int(c.trans_type.size()))) {
        c.trans_type.append(next);
        size += next.size() + 1;
    }
    c.save_preferences();
    return int(c.trans_type.size());
}

void row(const char* shape, const char* what, const bench::Runs& r) {
    std::printf("  %-16s %-46s best %8.1f ms  median %8.1f ms\n", shape, what, r.best(), r.median());
    std::fflush(stdout);
}

void time_shape(const char* shape, const std::function<QString(int)>& make_type, Platform platform, int rounds) {
    QTemporaryDir dir;
    const int types = write_full_pref(dir.path(), platform, make_type);
    std::printf("%s: pref.dat %lld bytes, %d types\n", shape,
                static_cast<long long>(QFileInfo(dir.filePath(QStringLiteral("pref.dat"))).size()), types);
    std::unique_ptr<Started> s;
    Custom* w = nullptr;
    const auto start = [&] {
        s.reset();
        s = std::make_unique<Started>(platform, dir.path());
    };
    row(shape, "Customize Preferences opened", bench::timed_runs(rounds, [&] { s->open_custom(); }, start));
    row(shape, "Activate Changes", bench::timed_runs(rounds, [&] { w->activate_button->click(); }, [&] {
            start();
            w = s->open_custom();
        }));
    row(shape, "Activate Changes, the transaction editor open",
        bench::timed_runs(rounds, [&] { w->activate_button->click(); }, [&] {
            start();
            s->shell().command()->Image_action(button_buy)->click();
            w = s->open_custom();
        }));
    QPlainTextEdit* box = nullptr;
    row(shape, "A key typed in the list", bench::timed_runs(rounds, [&] {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
            QApplication::sendEvent(box, &press);
            QApplication::sendEvent(box, &release);
            box->viewport()->repaint();
        }, [&] {
            start();
            box = s->open_custom()->trans_text;
            QTextCursor at = box->textCursor();
            at.setPosition(box->document()->characterCount() / 2);
            box->setTextCursor(at);
        }));
    row(shape, "Charts opened", bench::timed_runs(rounds, [&] { s->open_by_menu("mnuChart", "Chart"); }, start));
    row(shape, "Create Reports opened", bench::timed_runs(rounds, [&] { s->open_by_menu("mnuReport", "Report"); }, start));
    QComboBox* list = nullptr;
    row(shape, "The transaction editor's list dropped", bench::timed_runs(rounds, [&] {
            list->showPopup();
            list->view()->window()->grab();
        }, [&] {
            start();
            s->shell().command()->Image_action(button_buy)->click();
            QCoreApplication::processEvents();
            list = dynamic_cast<AddEntry*>(s->shell().loaded_window(QStringLiteral("AddEntry")))->Combo1;
        }));
    s.reset();
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    // With the market windows there, switching screens makes the stock of the month's screen,
    // a browser pane.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    if (geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    const int rounds = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 5;
    bench::QuietPlatform quiet;
    time_shape("short names", [](int i) { return QStringLiteral("T%1").arg(i); }, quiet.platform, rounds);
    time_shape("names of words", [](int i) { return QStringLiteral("Spin off %1").arg(i); }, quiet.platform, rounds);
    time_shape("a type of 1 MB", [](int i) { return i == 0 ? QString(1000000, u'x') : QStringLiteral("T%1").arg(i); },
               quiet.platform, rounds);
    return 0;
}

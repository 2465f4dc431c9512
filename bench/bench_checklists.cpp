// The checklist screens with large data: the list of 500 checklists opened and scrolled
// from end to end by PageDown (the time of each step that refills the rows), and the
// editor opened on a checklist of 30 items of 1000 characters (filling it, and laying
// the 30 rows out with every row measured afresh); before the windows, the import of a
// 1 MiB export file (the largest that is read) of each kind of unclosed or stray tag.
// Runs offscreen: QT_QPA_PLATFORM=offscreen bench_checklists [checklists]
#include "bench/bench_support.h"
#include "checklists/addchecklist.h"
#include "checklists/checklists_windows.h"
#include "checklists/showchecklists.h"
#include "core/core.h"
#include "journal/title.h"
#include "shell/command.h"
#include "shell/mdimain.h"
#include "shell/shell.h"
#include "shell/startup.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Gives the same screen width on every machine, so whatever asks the platform for it lays out
// alike.
class BenchScreen : public qb::ScreenInfo {
public:
    int screen_width_pixels() const override { return 1280; }
};

using qb::bench::ms;

// sendEvent delivers synchronously, so the window's handling of the key has finished by the time
// key() returns, which is what lets a timer around it measure the step.
void key(QWidget* w, int k) {
    QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier);
    QKeyEvent release(QEvent::KeyRelease, k, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QApplication::sendEvent(w, &release);
}

// Cycles through the ten words, starting at word n % 10, so items differ. It appends until at
// least 1000 characters, then cuts to exactly 1000; item 0 starts "margin of safety", item 3
// starts "debt cover".
QString long_item(int n) {
    QString text;
    const char* const words[] = {"margin", "of", "safety", "debt", "cover", "cash", "flow", "moat", "insider", "buying"};
    for (int i = 0; text.size() < 1000; ++i) text += QString::fromLatin1(words[(i + n) % 10]) + u' ';
    return text.left(1000);
}

void report(const char* what, std::vector<double> v) {
    // A zero count is printed on its own because the sort and the index below need at least one
    // time.
    if (v.empty()) {  // a list short enough never refills its rows
        std::printf("%-34s n=0\n", what);
        return;
    }
    std::sort(v.begin(), v.end());
    std::printf("%-34s n=%zu  min %.2f ms  median %.2f ms  max %.2f ms\n", what, v.size(), v.front(), v[v.size() / 2],
                v.back());
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    // The first argument sets the number of checklists, 500 when it is not given.
    const int count = argc > 1 ? QString(argv[1]).toInt() : 500;
    QTemporaryDir dir;
    qb::bench::QuietPlatform quiet;
    BenchScreen screen;
    qb::Platform& platform = quiet.platform;
    platform.screen = &screen;

    {
        // This Core writes the checklists and preferences into the folder and is destroyed at the
        // closing brace, before the import Core and the program read the same folder.
        qb::Core gen(dir.path(), platform);
        gen.init_blank_checklist();
        for (int n = 0; n < count; ++n) {
            qb::Checklist c = gen.blank_checklist;
            c.Inuse = qb::kTrue;
            c.Version = 1;
            // Only the first five checklists have ShowIt set.
            c.ShowIt = n < 5 ? 1 : 0;
            c.Name = QString("Checklist %1").arg(n);
            c.Author = QString("Author %1").arg(n % 37);
            for (int j = 0; j < 5; ++j) c.Item[size_t(j)] = QString("Question %1 of list %2").arg(j).arg(n);
            c.TotalItems = 5;
            gen.Checklists.append(c);
        }
        gen.save_checklist();
        gen.tiponstartup = "n";
        gen.touronstartup = "n";
        gen.save_preferences();
    }

    {
        // The import Core is separate from the program started later; it shares only the folder.
        qb::Core imp(dir.path(), platform);
        // Each unit over and over, "%1" its number; a unit of its own after a '|' comes once
        // before them (an opening tag whose value they are).
        const char* const units[] = {"<a>", "<Item1>x<Item2>", "<", "<<ab", "<\\Name>", "<\\a><a>",
                                     "<k%1>x<\\k%1>", "<\\k%1>", "<k%1>", "<Name>|a", "<Date>|1", "<TotalItems>99999|a",
                                     "\r\n"};
        const QString file = dir.filePath(QStringLiteral("import.txt"));
        // Splitting on '|' gives an optional head, written once after the header line, and the
        // unit that is repeated, with %1 replaced by the repetition's index. "<k%1>" gives <k0>,
        // <k1> and so on, and "<Name>|a" gives "<Name>" then "a" over and over.
        for (const char* shape : units) {
            const QList<QByteArray> fields = QByteArray(shape).split('|');
            const QByteArray unit = fields.back();
            QByteArray bytes = qb::bench::filled(
                "Quorbelix Checklist Export: 1.0\r\n" + (fields.size() > 1 ? fields.front() : QByteArray()),
                [&](qsizetype i) { return QByteArray(unit).replace("%1", QByteArray::number(i)); }, 1 << 20);
            // filled stops at most at 1 MiB; spaces pad the file to exactly 1 MiB.
            bytes += QByteArray((1 << 20) - bytes.size(), ' ');
            QFile f(file);
            if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) return 1;
            f.close();
            qb::Checklist c;
            // Five imports, with the checklist emptied between them; the final argument makes
            // timed_runs record the memory peak printed below.
            const qb::bench::Runs runs = qb::bench::timed_runs(
                5, [&] { imp.import_checklist(c, file); }, [&] { c = qb::Checklist(); }, true);
            // CR and LF are shown as \r and \n so each label stays on one line.
            const QString shown = QString::fromLatin1(shape).replace(u'\r', QStringLiteral("\\r")).replace(u'\n', QStringLiteral("\\n"));
            report(qPrintable(QStringLiteral("1 MiB import of \"%1\"...").arg(shown)), runs.times);
            std::printf("%-34s peak %s MB above the start\n", "", qb::bench::mb_text(runs.peak).constData());
        }
        QFile::remove(file);

        // tips.txt and tour.txt, the other texts read beside the program, at their 1 MiB cap.
        const struct {
            const char* file;
            const char* head;
            const char* unit;
        } texts[] = {
            {"tips.txt", "", "\n"},
            {"tips.txt", "", "\r"},
            {"tips.txt", "", "a\r\n"},
            {"tips.txt", "", "<Context> summary screen\r\n"},
            {"tips.txt", "", "<Con"},
            {"tips.txt", "", "a"},
            {"tour.txt", "", "<Title1>"},
            {"tour.txt", "", "<Title"},
            {"tour.txt", "", "<"},
            {"tour.txt", "<Des11>", "a"},
        };
        // Each text is written where the program reads it, through data_path, and is removed after
        // its runs so the next shape replaces it.
        for (const auto& t : texts) {
            const QByteArray bytes = qb::bench::filled(t.head, t.unit, 1 << 20);
            const QString path = imp.data_path(QString::fromLatin1(t.file));
            QFile f(path);
            if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) return 1;
            f.close();
            const qb::bench::Runs runs = qb::bench::timed_runs(
                5,
                [&] {
                    if (QByteArray(t.file) == "tips.txt") {
                        imp.load_tips();
                    } else {
                        // The tour loader receives the slide count by reference, starting at
                        // kTourSlides.
                        int16_t count = qb::kTourSlides;
                        QStringList titles, descriptions;
                        imp.load_tour_text(count, titles, descriptions);
                    }
                },
                {}, true);
            const QString what = QStringLiteral("1 MiB %1 of %2\"%3\"...")
                                     .arg(QString::fromLatin1(t.file), QString::fromLatin1(t.head),
                                          QString::fromLatin1(t.unit).replace(u'\r', QStringLiteral("\\r")).replace(u'\n', QStringLiteral("\\n")));
            report(qPrintable(what), runs.times);
            std::printf("%-34s peak %s MB above the start\n", "", qb::bench::mb_text(runs.peak).constData());
            QFile::remove(path);
        }
    }

    // Starts the whole program over the folder filled above, with the journal and checklist
    // windows registered; an empty result means start-up refused and the bench exits 1.
    auto program = qb::Main(platform, dir.path(), [](qb::Shell& s) {
        qb::register_journal_windows(s);
        qb::register_checklists_windows(s);
    });
    if (!program) return std::fprintf(stderr, "start-up refused\n"), 1;
    qb::Shell& s = *program->shell;
    QApplication::setActiveWindow(s.mdi());

    QElapsedTimer t;
    t.start();
    // The first click creates the list window and opens it. Switching to the summary and clicking
    // again then times the opening of a window that already exists.
    s.command()->Image_action_Click(qb::button_checklists);
    const double open_ms = ms(t);
    auto* list = s.window_as<qb::ShowChecklists>(QStringLiteral("ShowChecklists"));
    s.command()->Image_action_Click(qb::button_summary);
    t.restart();
    s.command()->Image_action_Click(qb::button_checklists);
    const double reopen_ms = ms(t);
    // Focus goes to the first row so that each PageDown, sent to whichever widget has focus,
    // reaches the list.
    list->Title_textbox[0]->setFocus();

    std::vector<double> fills, steps;
    int guard = 0;
    // Steps until the scroll bar reaches its maximum. The guard stops after 10·count steps if
    // PageDown stops moving it. A step counts as a refill only when first_shown_index changed.
    while (list->VScroll1->value() < list->VScroll1->maximum() && ++guard < 10 * count) {
        const int32_t first = list->first_shown_index;
        t.restart();
        key(QApplication::focusWidget(), Qt::Key_PageDown);
        const double step = ms(t);
        steps.push_back(step);
        if (list->first_shown_index != first) fills.push_back(step);
    }
    std::printf("list of %d checklists: window created and opened %.2f ms, opened again %.2f ms; at the end: highlight "
                "%d, last row shows \"%s\"\n",
                count, open_ms, reopen_ms, int(list->VScroll1->value()),
                qPrintable(list->Title_textbox[size_t(list->last_shown_row)]->text()));
    report("PageDown steps that refill rows", fills);
    report("all PageDown steps", steps);

    // The editor on a checklist of 30 items of 1000 characters.
    qb::Core& c = *program->core;
    // The first checklist gets every item filled with 1000 characters, and TotalItems covers them
    // all.
    qb::Checklist& big = c.Checklists[0];
    for (int j = 0; j < qb::kItemsPerChecklist; ++j) big.Item[size_t(j)] = long_item(j);
    big.TotalItems = qb::kItemsPerChecklist;
    list->Title_textbox[0]->setFocus();
    qb::AddChecklist* editor = nullptr;
    std::vector<double> opens, layouts, measures;
    double first_open = 0;
    // Brings up the list, makes the chosen checklist current, and times only Edit_entry.
    auto open_editor_on = [&](int index) {
        s.command()->Image_action_Click(qb::button_checklists);
        c.current_checklist = c.Checklists[index];
        c.current_checklist_index = int16_t(index);
        t.restart();
        s.command()->Edit_entry();
        return ms(t);
    };
    for (int round = 0; round < 11; ++round) {
        // Another checklist in between, so every timed opening refills all 30 boxes.
        open_editor_on(1);
        // Round 0's opening also creates the editor window, so it is kept apart from the ten later
        // openings.
        const double opened = open_editor_on(0);
        if (round == 0) first_open = opened; else opens.push_back(opened);
        editor = s.window_as<qb::AddChecklist>(QStringLiteral("AddChecklist"));
        // With every line count cleared, update_checklist_display has to measure each row again.
        editor->line_count.fill(0);
        t.restart();
        editor->update_checklist_display();
        layouts.push_back(ms(t));
        t.restart();
        int lines = 0;
        // The sum of measured lines must be positive, otherwise the bench exits 1.
        for (int j = 0; j < qb::kItemsPerChecklist; ++j) lines += editor->measure_lines(editor->Text1[size_t(j)]->toPlainText());
        measures.push_back(ms(t));
        if (lines <= 0) return 1;
    }
    std::printf("editor window created and first opened on the long checklist: %.2f ms\n", first_open);
    std::printf("editor: first row measured at %d lines, %d rows in view\n", int(editor->line_count[0]),
                editor->last_shown_item - editor->first_shown_item + 1);
    report("editor opened again (fill + layout)", opens);
    report("rows in view measured and laid out", layouts);
    report("all 30 items measured", measures);
    return 0;
}

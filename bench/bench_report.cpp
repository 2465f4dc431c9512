// The text report of a large journal, and the print layout with PDF output of a big
// transaction entry. Runs offscreen: QT_QPA_PLATFORM=offscreen bench_report [entries]
#include "bench/bench_support.h"
#include "core/core.h"
#include "core/ole_date.h"
#include "journal/addentry.h"
#include "journal/title.h"
#include "reports/print_entry.h"
#include "reports/report.h"
#include "reports/reports_windows.h"
#include "shell/shell.h"
#include "shell/startup.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>

namespace {

// Builds a journal of count entries (10,000 by default) through a core of its own, then starts the
// program on that folder and times three pieces of work: the text report of every entry, the
// loading of each entry back through the core, and the print layout with PDF output of one added
// entry of six blocks of 30 items. Each figure is the best of three runs, and the print figure is
// per page. BenchScreen gives the layout a fixed screen width. PdfPrinter sends the printing to
// entry.pdf in the temporary folder, so no printer or dialog is needed.
class BenchScreen : public qb::ScreenInfo {
public:
    int screen_width_pixels() const override { return 1280; }
};

class PdfPrinter : public qb::Printer {
public:
    explicit PdfPrinter(const QString& path) : path_(path) {}
    // Any printer name is accepted, so printing goes ahead without a choice.
    bool choose_printer(const QString&, const QString&) override { return true; }
    // Each call makes a new Letter-sized, high-resolution PDF printer writing to path_, and the
    // printer from the call before is destroyed in its place.
    QPrinter* printer() override {
        printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer_->setOutputFormat(QPrinter::PdfFormat);
        printer_->setPageSize(QPageSize(QPageSize::Letter));
        printer_->setOutputFileName(path_);
        return printer_.get();
    }

private:
    QString path_;
    std::unique_ptr<QPrinter> printer_;
};

using qb::bench::ms;

// Marks the block in use and completed, with items items (last_item_index 4 for 5) and answers
// cycling 1, 2, 3. "thing " has six characters and "note " five, so text_size 40 gives 6 repeats
// (36 characters) after the item's label, and comment_size 30 gives 6 repeats (30 characters).
void fill_block(qb::EntryChecklist& b, const QString& name, int items, int text_size, int comment_size) {
    b.Inuse = qb::kTrue;
    b.completed = qb::kTrue;
    b.name = name;
    b.last_item_index = int16_t(items - 1);
    for (int j = 0; j < items; ++j) {
        b.Item[j].answer = int16_t(1 + j % 3);
        b.Item[j].text = QString("Item %1 ").arg(j + 1) + QString("thing ").repeated(text_size / 6);
        b.Item[j].comment = QString("Comment %1 ").arg(j + 1) + QString("note ").repeated(comment_size / 5);
    }
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    // A first argument that is not a number reads as 0, which makes a journal of no entries.
    const int count = argc > 1 ? QString(argv[1]).toInt() : 10000;
    QTemporaryDir dir;
    qb::bench::QuietPlatform quiet;
    BenchScreen screen;
    PdfPrinter printer(dir.path() + "/entry.pdf");
    qb::Platform& platform = quiet.platform;
    platform.screen = &screen;
    platform.printer = &printer;

    {
        // The generating core ends with this scope, before the program starts on the same folder.
        qb::Core gen(dir.path(), platform);
        gen.init_blank_entry();
        gen.init_blank_entry_checklist();
        gen.load_summary_data();
        // Every third entry (n % 3 == 0) is a Sell. Securities repeat every 700 entries, and entry
        // n is dated n days after 1 January 2000.
        for (int n = 0; n < count; ++n) {
            int32_t slot;
            gen.get_new_entry_slot(slot);
            gen.current_entry = gen.blank_entry;
            gen.current_entry.index = slot;
            qb::SummaryEntry& e = gen.current_entry.entry;
            e.Inuse = qb::kTrue;
            e.security = QString("Security %1").arg(n % 700);
            e.transaction = n % 3 ? "Buy" : "Sell";
            e.price = qb::Currency(n) * 10000;
            e.entry_date = qb::ole_from_date(QDate(2000, 1, 1).addDays(n));
            e.other.present = qb::kTrue;
            e.other.text = QString("Details of entry %1: ").arg(n) + QString("some reasons ").repeated(20);
            fill_block(e.checklist[0], "Keep Focus", 5, 40, 30);
            fill_block(e.checklist[1], "Value", 5, 40, 30);
            gen.save_entry();
        }
        // Tips and tour are turned off at start-up, so the program opens straight to its windows.
        gen.tiponstartup = "n";
        gen.touronstartup = "n";
        gen.save_preferences();
    }

    auto program = qb::Main(platform, dir.path(), [](qb::Shell& s) {
        qb::register_journal_windows(s);
        qb::register_reports_windows(s);
    });
    // Main gives no program when start-up is refused.
    if (!program) return std::fprintf(stderr, "start-up refused\n"), 1;
    qb::Shell& shell = *program->shell;
    qb::Core& core = *program->core;

    double report_best = 1e9;
    qint64 report_size = 0;
    // The Report window is fetched on each run, and the three "all" boxes make the report cover
    // every entry. Events are processed after each run, before the next one starts.
    for (int run = 0; run < 3; ++run) {
        auto* report = shell.window_as<qb::Report>(QStringLiteral("Report"));
        for (QCheckBox* b : {report->all_dates_checkbox, report->all_securities_checkbox, report->all_trans_checkbox})
            b->setChecked(true);
        QElapsedTimer t;
        t.start();
        report->generate_report(dir.path() + "/report.txt");
        report_best = std::min(report_best, ms(t));
        report_size = QFileInfo(dir.path() + "/report.txt").size();
        QCoreApplication::processEvents();
    }

    // Of that, reading every entry back through the core alone.
    double load_best = 1e9;
    for (int run = 0; run < 3; ++run) {
        QElapsedTimer t;
        t.start();
        // The indexes run from 0 up to maxSummarydata_index inclusive.
        for (int32_t i = 0; i <= core.maxSummarydata_index(); ++i) core.load_entry(i);
        load_best = std::min(load_best, ms(t));
    }

    // One entry of six blocks of 30 items, shown in the transaction editor.
    {
        int32_t slot;
        core.get_new_entry_slot(slot);
        core.current_entry = core.blank_entry;
        core.current_entry.index = slot;
        qb::SummaryEntry& e = core.current_entry.entry;
        e.Inuse = qb::kTrue;
        e.security = "Big Entry";
        e.transaction = "Buy";
        e.other.present = qb::kTrue;
        e.other.text = QString("detail ").repeated(400);
        for (int b = 0; b < 6; ++b) fill_block(e.checklist[size_t(b)], QString("List %1").arg(b), 30, 300, 600);
        core.save_entry();
        // The summary slot gets the new entry, and the entry is loaded back as the current one for
        // the editor to show.
        core.SummaryData[slot] = core.current_entry.entry;
        core.load_entry(slot);
    }
    auto* editor = shell.window_as<qb::AddEntry>(QStringLiteral("AddEntry"));
    editor->fill_display(1);
    double print_best = 1e9;
    int pages = 0;
    for (int run = 0; run < 3; ++run) {
        // The print window is unloaded first, so each run lays out in a newly made window.
        shell.unload(QStringLiteral("PrintEntry"));
        auto* print = shell.window_as<qb::PrintEntry>(QStringLiteral("PrintEntry"));
        QElapsedTimer t;
        t.start();
        bool ok = false;
        print->set_values_from_addentry(ok);
        if (!ok || !print->copy_data_and_print()) return std::fprintf(stderr, "print failed\n"), 1;
        const double took = ms(t);
        pages = int(print->page_slices().size());
        // The time is divided by the page count: for example, 900 ms over 30 pages gives 30 ms.
        print_best = std::min(print_best, took / pages);
    }
    std::printf("entries: %d\n", count);
    std::printf("report of every entry (best of 3): %9.1f ms, %lld bytes\n", report_best, (long long)report_size);
    std::printf("  of which load_entry of each:     %9.1f ms\n", load_best);
    std::printf("entry layout and PDF output:       %9.1f ms per page, %d pages\n", print_best, pages);
    // The program ends here, before the application object does.
    program.reset();
    return 0;
}

// The files the start reads, in the shapes that cost their readers most, each timed with the
// peak of resident memory above what the process held before (the first run, the best and
// the median of 3; the start on chklist.dat and the list's first opening are run once):
//   entries   entries.dat of plain records and of records full to the last item and field
//   sort      the entry list sorted by price, the larger half of the prices on the even places
//   vardata   an entry's 361 texts read from VarData.dat: one chain for all, a chain each,
//             a chain whose every record names another owner
//   open      an entry opened in the transaction editor, its texts 50,000 of one character,
//             of words, of line ends (the first opening is cold: the editor is made)
//   chklist   chklist.dat at its 64 MiB limit, every field full of one character; the start,
//             the checklist list and the editor on it
//   journal   save.journal of empty segments (for one file, for each of 255), of 100-byte ones
//   switch    a restore's switch record: one name over and over, distinct names, names of
//             65,535 bytes, distinct names in a sub-folder
// Runs offscreen: bench_records [part] [MiB]   (MiB: entries 128, journal 64, switch 64)
//   bench_records --make-entries DIR MiB   makes a program folder of that much entries.dat,
//                                          full records, for bench_title --run DIR
#include "bench/bench_support.h"
#include "checklists/checklists_windows.h"
#include "core/core.h"
#include "core/journal_codec.h"
#include "core/sorting.h"
#include "journal/title.h"
#include "shell/command.h"
#include "shell/mdimain.h"
#include "shell/shell.h"
#include "shell/startup.h"
#include "tests/support/journal_bytes.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

using namespace qb;
using qb::bench::Runs;
using qb::bench::timed_runs;

namespace {

bool write_file(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

template <typename T>
void put(QByteArray& rec, int off, T v) {
    qToLittleEndian<T>(v, rec.data() + off);
}

void put_text(QByteArray& rec, int off, int width, const QByteArray& t) {
    std::memset(rec.data() + off, ' ', size_t(width));
    std::memcpy(rec.data() + off, t.constData(), size_t(std::min<qsizetype>(width, t.size())));
}

// An entry record numbered n. full: every text field full (its number, then fill), all six
// blocks of 30 items with both texts at text_index; else short texts and no items.
QByteArray entry_record(int n, bool full, char fill, int32_t text_index) {
    QByteArray r(kEntryRecordSize, ' ');
    put<int32_t>(r, 0, n);
    r[4] = 1;
    put<int16_t>(r, 5, kTrue);
    put<int16_t>(r, 7, 0);
    const double date = 40000 + n % 9000;
    quint64 bits;
    std::memcpy(&bits, &date, 8);
    put<quint64>(r, 9, bits);
    auto field = [&](int width, const char* plain) {
        return full ? (QByteArray::number(n) + QByteArray(width, fill)).left(width) : QByteArray(plain);
    };
    put_text(r, 17, 40, field(40, "Security"));
    put_text(r, 57, 25, field(25, "Buy"));
    put<int64_t>(r, 82, 10000);
    put<int16_t>(r, 90, 0);
    put_text(r, 92, 200, field(200, ""));
    put_text(r, 292, 100, field(100, ""));
    put<int16_t>(r, 392, 0);
    put<int16_t>(r, 394, 0);
    put_text(r, 396, 200, field(200, ""));
    put<int16_t>(r, 596, 0);
    put<int32_t>(r, 598, 0);
    put<int16_t>(r, 602, kTrue);
    put<int32_t>(r, 604, text_index);
    for (int k = 0; k < kChecklistBlocks; ++k) {
        const int b = 608 + 406 * k;
        put<int16_t>(r, b, full ? kTrue : 0);
        put<int16_t>(r, b + 2, full ? kTrue : 0);
        put_text(r, b + 4, 100, field(100, ""));
        put<int16_t>(r, b + 104, full ? kItemsPerChecklist - 1 : 0);
        for (int j = 0; j < kItemsPerChecklist; ++j) {
            const int o = b + 106 + 10 * j;
            put<int16_t>(r, o, full ? answer_yes : 0);
            put<int32_t>(r, o + 2, full ? text_index : 0);
            put<int32_t>(r, o + 6, full ? text_index : 0);
        }
    }
    return r;
}

// Points the entry's 360 checklist texts at starts, one after the other and round again.
void point_texts(QByteArray& entry, const std::vector<int32_t>& starts) {
    size_t t = 0;
    for (int k = 0; k < kChecklistBlocks; ++k)
        for (int j = 0; j < kItemsPerChecklist; ++j) {
            const int o = 608 + 406 * k + 106 + 10 * j;
            put<int32_t>(entry, o + 2, starts[t++ % starts.size()]);
            put<int32_t>(entry, o + 6, starts[t++ % starts.size()]);
        }
}

QByteArray var_record(int32_t owner, int32_t next, const QByteArray& text) {
    QByteArray r(kVarDataRecordSize, ' ');
    put<int16_t>(r, 0, kTrue);
    r[2] = 1;
    put<int32_t>(r, 3, owner);
    put<int32_t>(r, 7, next);
    std::memcpy(r.data() + 11, text.constData(), size_t(std::min<qsizetype>(kVarDataChunk, text.size())));
    return r;
}

// VarData.dat of `chains` chains of 500 records, laid side by side so that each link of a
// chain leads `chains` records on; strangers: each record names another owner.
QByteArray chains_file(int chains, bool strangers, const QByteArray& unit, std::vector<int32_t>& starts) {
    constexpr int kLength = kVarDataMaxChain;
    const QByteArray text = unit.repeated(kVarDataChunk / unit.size() + 1).left(kVarDataChunk);
    QByteArray var;
    var.reserve(qsizetype(chains) * kLength * kVarDataRecordSize);
    for (int k = 0; k < kLength; ++k)
        for (int ch = 0; ch < chains; ++ch) {
            const int32_t at = 1 + ch + k * chains;
            var += var_record(strangers ? at : 2, k + 1 < kLength ? at + chains : 0, text);
        }
    starts.clear();
    for (int ch = 0; ch < chains; ++ch) starts.push_back(1 + ch);
    return var;
}

void no_tips_at_start(const QString& folder, const Platform& platform) {
    Core c(folder, platform);
    c.tiponstartup = "n";
    c.touronstartup = "n";
    c.save_preferences();
}

// Three rounds of work, each after its setup, with the peak of memory.
Runs timed(const std::function<void()>& work, const std::function<void()>& setup = {}) {
    return timed_runs(3, work, setup, true);
}

void report(const QString& what, const Runs& r) {
    if (r.times.size() == 1)
        std::printf("%-66s once  %9.1f ms", qPrintable(what), r.first());
    else
        std::printf("%-66s first %9.1f ms  best %9.1f ms  median %9.1f ms", qPrintable(what), r.first(), r.best(),
                    r.median());
    std::printf("  peak %7s MB\n", qb::bench::mb_text(r.peak).constData());
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString part = args.value(1);
    qb::bench::QuietPlatform quiet;
    Platform& platform = quiet.platform;
    auto want = [&](const char* name) { return part.isEmpty() || part == QLatin1String(name); };
    auto mib_or = [&](int fallback) { return args.value(2).toInt() > 0 ? args.value(2).toInt() : fallback; };

    if (part == u"--make-entries") {
        const QString folder = args.value(2);
        const int count = int((qint64(args.value(3).toInt()) << 20) / kEntryRecordSize);
        QDir().mkpath(folder);
        QFile f(QDir(folder).filePath(QStringLiteral("entries.dat")));
        if (folder.isEmpty() || count < 2 || !f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 1;
        f.write(QByteArray(kEntryRecordSize, '\0'));
        for (int n = 2; n <= count; ++n) f.write(entry_record(n, true, 'x', n));
        f.close();
        no_tips_at_start(folder, platform);
        return 0;
    }

    if (want("entries")) {
        const int mib = mib_or(128);
        for (bool full : {false, true}) {
            QTemporaryDir dir;
            const int count = int((qint64(mib) << 20) / kEntryRecordSize);
            QByteArray all(kEntryRecordSize, '\0');
            all.reserve(qint64(count) * kEntryRecordSize);
            for (int n = 2; n <= count; ++n) all += entry_record(n, full, 'W', n);
            write_file(dir.filePath("entries.dat"), all);
            all = QByteArray();
            Core c(dir.path(), platform);
            c.init_blank_entry();
            c.init_blank_entry_checklist();
            const Runs r = timed([&] { c.load_summary_data(); }, [&] { c.SummaryData = QVector<SummaryEntry>(); });
            report(QStringLiteral("entries.dat of %1 MiB, %2 records: %3")
                       .arg(mib)
                       .arg(count - 1)
                       .arg(full ? "every field and item full" : "plain"),
                   r);
        }
    }

    if (want("sort")) {
        for (int n : {(1 << 15) + 1, (1 << 16) + 1, (1 << 17) + 1}) {
            QVector<SummaryEntry> table(n);
            for (int i = 0; i < n; ++i) {
                table[i].Inuse = kTrue;
                table[i].file_idx = i + 2;
                table[i].price = i % 2 == 0 ? Currency(n + i) : Currency(i);
            }
            // Each round sorts a copy of its own, made and freed outside the clock.
            QVector<SummaryEntry> t;
            const Runs r = timed([&] { qb::sort_summary_data(t, sort_price); },
                                 [&] {
                                     t = QVector<SummaryEntry>();
                                     t = table;
                                     t.detach();
                                 });
            report(QStringLiteral("sort by price of %1 entries, the larger half on the even places").arg(n), r);
        }
    }

    if (want("vardata")) {
        const struct {
            const char* name;
            int chains;
            bool strangers;
        } shapes[] = {
            {"361 texts of one 500-record chain", 1, false},
            {"361 texts of a 500-record chain each", 360, false},
            {"361 texts of one chain, each record another owner's", 1, true},
        };
        for (const auto& s : shapes) {
            QTemporaryDir dir;
            std::vector<int32_t> starts;
            const QByteArray var = chains_file(s.chains, s.strangers, "W", starts);
            write_file(dir.filePath("VarData.dat"), var);
            QByteArray entry = entry_record(2, true, 'W', starts[0]);
            point_texts(entry, starts);
            write_file(dir.filePath("entries.dat"), QByteArray(kEntryRecordSize, '\0') + entry);
            Core c(dir.path(), platform);
            c.init_blank_entry();
            c.init_blank_entry_checklist();
            c.load_summary_data();
            report(QStringLiteral("VarData.dat of %1 KB, %2: load_entry").arg(var.size() / 1024).arg(s.name),
                   timed([&] { c.load_entry(0); }));
        }
    }

    if (want("open")) {
        for (const QByteArray unit : {"W", "word ", "a\n"}) {
            QTemporaryDir dir;
            std::vector<int32_t> starts;
            write_file(dir.filePath("VarData.dat"), chains_file(360, false, unit, starts));
            QByteArray entry = entry_record(2, true, 'W', starts[0]);
            point_texts(entry, starts);
            write_file(dir.filePath("entries.dat"), QByteArray(kEntryRecordSize, '\0') + entry);
            no_tips_at_start(dir.path(), platform);
            auto program = qb::Main(platform, dir.path(), [](qb::Shell& s) { qb::register_journal_windows(s); });
            if (!program) return std::fprintf(stderr, "start-up refused\n"), 1;
            qb::Shell& s = *program->shell;
            QApplication::setActiveWindow(s.mdi());
            QCoreApplication::processEvents();
            Core& c = *program->core;
            // Back to the list (the editor of the round before closed) outside the clock.
            const Runs r = timed(
                [&] {
                    s.command()->Edit_entry();
                    QCoreApplication::processEvents();
                },
                [&] {
                    s.command()->Image_action_Click(qb::button_summary);
                    QCoreApplication::processEvents();
                    c.current_entry.index = 0;
                    c.current_entry.entry = c.SummaryData[0];
                });
            report(QStringLiteral("entry opened, its 361 texts 50,000 of \"%1\"")
                       .arg(QString::fromLatin1(unit).replace(u'\n', QStringLiteral("\\n"))),
                   r);
        }
    }

    if (want("chklist")) {
        QTemporaryDir dir;
        const int count = int((qint64(64) << 20) / kChecklistRecordSize);
        QByteArray all;
        for (int n = 1; n <= count; ++n) {
            QByteArray r(kChecklistRecordSize, 'W');
            put<int32_t>(r, 0, n);
            put<int16_t>(r, 4, 1);
            put<int16_t>(r, 6, kTrue);
            put<int16_t>(r, 8, 0);
            put<int16_t>(r, 10, 1);
            put<quint64>(r, 412, 0);
            put<int16_t>(r, 1620, kItemsPerChecklist);
            all += r;
        }
        write_file(dir.filePath("chklist.dat"), all);
        {
            Core c(dir.path(), platform);
            c.init_blank_checklist();
            report(QStringLiteral("chklist.dat of 64 MiB, %1 checklists of W: load_checklists").arg(count),
                   timed([&] { c.load_checklists(); }, [&] { c.Checklists = QVector<Checklist>(); }));
        }
        no_tips_at_start(dir.path(), platform);
        std::unique_ptr<RunningProgram> program;
        report(QStringLiteral("  the start on it"), timed_runs(1, [&] {
                   program = qb::Main(platform, dir.path(), [](qb::Shell& s) {
                       qb::register_journal_windows(s);
                       qb::register_checklists_windows(s);
                   });
               }, {}, true));
        if (!program) return std::fprintf(stderr, "start-up refused\n"), 1;
        qb::Shell& s = *program->shell;
        QApplication::setActiveWindow(s.mdi());
        report(QStringLiteral("  the checklist list opened"), timed_runs(1, [&] {
                   s.command()->Image_action_Click(qb::button_checklists);
                   QCoreApplication::processEvents();
               }, {}, true));
        Core& c = *program->core;
        int index = 0;
        // Back to the list (the editor of the round before closed) outside the clock; the
        // first opening makes the editor.
        report(QStringLiteral("  the editor opened on a checklist"), timed(
                   [&] {
                       s.command()->Edit_entry();
                       QCoreApplication::processEvents();
                   },
                   [&] {
                       s.command()->Image_action_Click(qb::button_checklists);
                       QCoreApplication::processEvents();
                       c.current_checklist = c.Checklists[++index];
                       c.current_checklist_index = int16_t(index);
                   }));
    }

    if (want("journal")) {
        using namespace journal_codec;
        const int mib = mib_or(64);
        const qint64 size = qint64(mib) << 20;
        const struct {
            const char* name;
            int files;
            int segment;
        } shapes[] = {
            {"empty segments of one file", 1, 0},
            {"empty segments, the head naming 255 files", 255, 0},
            {"100-byte segments", 1, 100},
        };
        for (const auto& s : shapes) {
            QTemporaryDir dir;
            write_file(dir.filePath("entries.dat"), QByteArray(1 << 20, 'e'));
            const QList<std::pair<QByteArray, qint64>> cut(s.files, {QByteArrayLiteral("entries.dat"), qint64(1) << 20});
            QByteArray body(1 + 8 + 4, '\0');
            put<qint64>(body, 1, 100);
            put<quint32>(body, 9, quint32(s.segment));
            const QByteArray segment = frame("SEG1", body + QByteArray(s.segment, 's'));
            QByteArray journal = qb::test::journal_cutting(cut);
            journal.reserve(size);
            while (journal.size() + segment.size() <= size) journal += segment;
            const QString path = dir.filePath("save.journal");
            Core c(dir.path(), platform);
            bool stayed = false;
            const Runs r = timed([&] { c.recover_interrupted_save(); },
                                 [&] {
                                     stayed = stayed || QFile::exists(path);
                                     write_file(path, journal);
                                 });
            if (stayed || QFile::exists(path)) return std::fprintf(stderr, "the journal stayed\n"), 1;
            report(QStringLiteral("save.journal of %1 MiB, %2").arg(mib).arg(s.name), r);
        }
    }

    if (want("switch")) {
        using namespace journal_codec;
        const int mib = mib_or(64);
        const qint64 size = qint64(mib) << 20;
        const char* const names[] = {"one name over and over", "distinct names", "names of 65,535 bytes",
                                     "distinct names in a sub-folder"};
        for (int kind = 0; kind < 4; ++kind) {
            QTemporaryDir dir;
            QByteArray body(4, '\0');
            body.reserve(size);
            quint32 n = 0;
            for (;; ++n) {
                QByteArray name;
                switch (kind) {
                case 0: name = "x"; break;
                case 1: name = QByteArray::number(n, 36); break;
                case 2: name = QByteArray(65535, char('a' + n % 26)); break;
                default: name = "p/" + QByteArray::number(n, 36); break;
                }
                if (body.size() + 3 + name.size() > size - 16) break;
                QByteArray field(3, '\0');
                field[0] = 1;
                put<quint16>(field, 1, quint16(name.size()));
                body += field + name;
            }
            put<quint32>(body, 0, n);
            const QByteArray record = frame("QBS1", body);
            QDir().mkpath(dir.filePath("p"));
            Core c(dir.path(), platform);
            const Runs r = timed([&] { c.settle_interrupted_restore(); },
                                 [&] { write_file(dir.filePath(".QB_Staging/switch.journal"), record); });
            report(QStringLiteral("switch record of %1 MiB, %2 (%3)").arg(mib).arg(names[kind]).arg(n), r);
        }
    }
    return 0;
}

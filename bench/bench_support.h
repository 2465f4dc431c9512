#pragma once
// What the benchmarks put in place of the outside world (a fixed clock, message boxes
// that nobody waits for), the journal they share (entries with a details text and two
// answered checklists, the first of them completed), and how they fill inputs and time
// and weigh their runs.
#include "core/core.h"
#include "core/ole_date.h"
#include "core/platform_api.h"
#include "tests/support/process_memory.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

namespace qb::bench {

class FixedClock : public Clock {
public:
    QDateTime now() const override { return QDateTime(QDate(2026, 3, 14), QTime(12, 0)); }
};

class QuietPresenter : public MessagePresenter {
public:
    void message_box(const QString&, const QString&) override {}
    int question_box(const QString&, const QString&, int) override { return kAnswerNo; }
};

// A platform of that clock and those boxes; each bench puts its own screen, printer or
// transport beside them.
struct QuietPlatform {
    FixedClock clock;
    QuietPresenter quiet;
    Platform platform;
    QuietPlatform() {
        platform.clock = &clock;
        platform.messages = &quiet;
    }
    QuietPlatform(const QuietPlatform&) = delete;
    QuietPlatform& operator=(const QuietPlatform&) = delete;
};

inline void fill_entry(SummaryEntry& e, int n) {
    e.Inuse = kTrue;
    e.security = QString("Security %1").arg(n % 500);
    e.symbol = QString("S%1").arg(n % 500);
    e.transaction = n % 3 ? "Buy" : "Sell";
    e.price = Currency(n) * 10000 + 2500;
    e.entry_date = ole_from_date(QDate(2000, 1, 1).addDays(n % 9000));
    e.other.present = kTrue;
    e.other.text = QString("Details of entry %1. ").arg(n).repeated(6);
    for (int k = 0; k < 2; ++k) {
        EntryChecklist& blk = e.checklist[k];
        blk.Inuse = kTrue;
        blk.completed = to_flag(k == 0);
        blk.name = QString("Checklist %1").arg(k);
        blk.last_item_index = 4;
        for (int j = 0; j < 5; ++j) {
            blk.Item[j].answer = int16_t(1 + (n + j) % 3);
            blk.Item[j].text = QString("Item %1 of checklist %2?").arg(j).arg(k);
            if (j % 2 == 0) blk.Item[j].comment = QString("Comment %1").arg(n);
        }
    }
}

// Makes folder a program folder of count entries, unless it already holds one of that
// size. Returns the milliseconds the generation took, 0 when the folder was reused, -1
// when a save failed.
inline double make_journal(const QString& folder, int count) {
    const QString entries = QDir(folder).filePath(QStringLiteral("entries.dat"));
    if (QFileInfo(entries).size() == qint64(count + 1) * kEntryRecordSize) return 0;
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    QuietPlatform quiet;
    Core c(folder, quiet.platform);
    c.init_blank_entry();
    c.init_blank_entry_checklist();
    c.init_blank_checklist();
    c.load_summary_data();
    QElapsedTimer gen;
    gen.start();
    for (int n = 0; n < count; ++n) {
        int32_t slot;
        c.get_new_entry_slot(slot);
        c.current_entry = c.blank_entry;
        c.current_entry.index = slot;
        fill_entry(c.current_entry.entry, n);
        if (!c.save_entry()) return -1;
    }
    // No tips or tour at start: a start-up's timing is the list's.
    c.tiponstartup = "n";
    c.touronstartup = "n";
    c.save_preferences();
    return std::max(gen.nsecsElapsed() / 1e6, 1.0);
}

inline double ms(const QElapsedTimer& t) { return t.nsecsElapsed() / 1e6; }

// head, then unit(0), unit(1), ... while they fit, then tail: at most limit bytes, made in
// the one buffer (a reply of 10 MiB is not copied to add its tail).
inline QByteArray filled(QByteArray head, const std::function<QByteArray(qsizetype)>& unit, qsizetype limit,
                         const QByteArray& tail = {}) {
    QByteArray b = std::move(head);
    b.reserve(limit);
    for (qsizetype i = 0;; ++i) {
        const QByteArray u = unit(i);
        if (b.size() + u.size() + tail.size() > limit) break;
        b += u;
    }
    b += tail;
    return b;
}
inline QByteArray filled(QByteArray head, const QByteArray& unit, qsizetype limit, const QByteArray& tail = {}) {
    return filled(std::move(head), [&](qsizetype) { return unit; }, limit, tail);
}

// The peak of resident memory while run runs, above what the process held before, in MB;
// -1 where the process's memory cannot be read.
inline double peak_mb(const std::function<void()>& run) {
    if (test::status_kb("VmRSS") < 0) {
        run();
        return -1;
    }
    test::PeakGrowth growth;
    run();
    return growth.kb() / 1024.0;
}

// "?" for a peak that could not be read.
inline QByteArray mb_text(double mb, int decimals = 1) {
    return mb < 0 ? QByteArrayLiteral("?") : QByteArray::number(mb, 'f', decimals);
}

// The times of rounds of one piece of work, in the order run (the first is the cold one),
// and with memory the most resident memory one round added.
struct Runs {
    std::vector<double> times;
    double peak = -1;
    double first() const { return times.front(); }
    double best() const { return *std::min_element(times.begin(), times.end()); }
    double median() const {
        std::vector<double> v = times;
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    }
};

// Each round runs setup, then work with the clock (and with memory, the peak) on work alone:
// what a round must undo or make afresh stays out of its figure.
inline Runs timed_runs(int rounds, const std::function<void()>& work, const std::function<void()>& setup = {},
                       bool memory = false) {
    Runs r;
    for (int i = 0; i < rounds; ++i) {
        if (setup) setup();
        QElapsedTimer t;
        const auto timed = [&] {
            t.start();
            work();
            r.times.push_back(ms(t));
        };
        if (memory)
            r.peak = std::max(r.peak, peak_mb(timed));
        else
            timed();
    }
    return r;
}

} // namespace qb::bench

#pragma once
// What every fuzz entry point shares: the input grown as its last line may say
// (fuzz_growth.h), a Core on a folder of its own with a fixed clock and nobody to answer
// (no box waits), the input cut into the files it stands for, and a transport that hands
// the input back as the reply of any request.
#include "core/core.h"
#include "fuzz_growth.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QList>
#include <QTemporaryDir>
#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <memory>

namespace qb::fuzz {

// Between the files of one input. Long enough never to turn up by chance in a real file.
inline const QByteArray kNextFile = QByteArrayLiteral("\n--qb-next-file--\n");

// The input's files in order; one past the last present is empty.
inline QList<QByteArray> split_files(const uint8_t* data, size_t size, int count) {
    QList<QByteArray> files;
    const char* p = reinterpret_cast<const char*>(data);
    const char* end = p + size;
    while (files.size() + 1 < count) {
        // memmem, so that libFuzzer sees the separator compared and learns it.
        const void* at = memmem(p, size_t(end - p), kNextFile.constData(), size_t(kNextFile.size()));
        if (!at) break;
        const char* cut = static_cast<const char*>(at);
        files.append(QByteArray(p, cut - p));
        p = cut + kNextFile.size();
    }
    files.append(QByteArray(p, end - p));
    while (files.size() < count) files.append(QByteArray());
    return files;
}

// The first line (without its line end) and the rest. The first line stands for a
// reply's Content-Type or for the symbols a window asks for, and only its first 4 KiB
// count: the targets try the readers of replies, and a header or a list of symbols
// longer than that is no reply's.
inline constexpr qsizetype kFirstLineBytes = 4096;
inline std::pair<QByteArray, QByteArray> first_line(const uint8_t* data, size_t size) {
    const QByteArray all(reinterpret_cast<const char*>(data), qsizetype(size));
    const qsizetype nl = all.indexOf('\n');
    if (nl < 0) return {all.left(kFirstLineBytes), QByteArray()};
    return {all.first(std::min(nl, kFirstLineBytes)), all.sliced(nl + 1)};
}

class FixedClock : public Clock {
public:
    QDateTime now() const override { return QDateTime(QDate(2026, 3, 14), QTime(9, 30)); }
};

// Every request is answered with the same bytes.
class ReplyTransport : public HttpTransport {
public:
    ReplyTransport(QByteArray reply, QByteArray content_type = {})
        : reply_(std::move(reply)), type_(std::move(content_type)) {}
    std::optional<QByteArray> get(const QUrl&) override { return reply_; }
    std::optional<QByteArray> get_with_type(const QUrl&, QByteArray& content_type) override {
        content_type = type_;
        return reply_;
    }

private:
    QByteArray reply_;
    QByteArray type_;
};

// A fresh program folder and a Core on it for one input; both go with it.
struct CoreRun {
    explicit CoreRun(HttpTransport* http = nullptr) : http_(http) { restart(); }
    // A new Core on the same folder, as the next start of the program.
    void restart() {
        core.reset();
        Platform p;
        p.clock = &clock;
        p.http = http_;
        core = std::make_unique<Core>(dir.path(), p);
    }
    QString path(const QString& name) const { return dir.path() + u'/' + name; }
    // An empty file stays away: the program meets a missing one.
    void put(const QString& name, const QByteArray& bytes) const {
        if (bytes.isEmpty()) return;
        QDir().mkpath(QFileInfo(path(name)).absolutePath());
        QFile f(path(name));
        if (f.open(QIODevice::WriteOnly)) f.write(bytes);
    }
    QTemporaryDir dir;
    FixedClock clock;
    std::unique_ptr<Core> core;

private:
    HttpTransport* http_;
};

// A fault the sanitizers cannot see: said, then the process ends as on a crash.
[[noreturn]] inline void fail(const QString& what) {
    fprintf(stderr, "%s\n", what.toLocal8Bit().constData());
    fflush(stderr);
    abort();
}

// The Qt application object, made once for the process: QGuiApplication where the parser
// reads markup through Qt's text document, which needs fonts.
template <class App = QCoreApplication>
void ensure_application() {
    if (QCoreApplication::instance()) return;
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    new App(argc, argv);
}

} // namespace qb::fuzz

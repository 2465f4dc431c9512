/*
 * Every file operation here follows one pattern: it clears the last error, asks the installed
 * FileFault (if any) whether it may go ahead, makes the real POSIX or QFile call, and on failure
 * stores the platform's text in g_last_error and returns false. write_at also lets the active
 * SaveJournal act before any byte is written. A fault can also hand the real call a different
 * descriptor or path, so that the system's own error comes back. open_file checks a file's type
 * both before and after it is opened.
 */
#include "core/file_io.h"

#include "core/save_journal.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qb {
namespace {

// Not owned; nullptr means every call goes straight to the system.
FileFault* g_fault = nullptr;
// Each public operation clears this first, so it is empty after a success.
QString g_last_error;

// Returns false so that callers can write return fail_with(...) in one step.
bool fail_with(int err) {
    g_last_error = QString::fromLocal8Bit(std::strerror(err));
    return false;
}

bool fail_with(const QFile& f) {
    g_last_error = f.errorString();
    return false;
}

// With no fault installed every operation is allowed; a refusal reports the fault's errno.
bool change_allowed(FileOp op, const QString& path) {
    if (g_fault && !g_fault->allow_op(op, path)) return fail_with(g_fault->error_number());
    return true;
}

// A fault may swap in another descriptor so that the real call fails with the system's own error.
int real_descriptor(FileOp op, const QFile& f) {
    return g_fault ? g_fault->real_descriptor(op, f.fileName(), f.handle()) : f.handle();
}

} // namespace

void set_file_fault(FileFault* fault) { g_fault = fault; }

QString last_file_error() { return g_last_error; }

bool file_size(const QFile& f, qint64& size) {
    g_last_error.clear();
    struct stat st {};
    if (g_fault && !g_fault->allow_size(f.fileName())) return fail_with(g_fault->error_number());
    // A negative handle means f is not open; EBADF is reported without calling fstat.
    if (f.handle() < 0) return fail_with(EBADF);
    if (::fstat(real_descriptor(FileOp::size, f), &st) != 0) return fail_with(errno);
    size = st.st_size;
    return true;
}

bool file_size_at(const QString& path, qint64& size) {
    g_last_error.clear();
    struct stat st {};
    if (g_fault && !g_fault->allow_size(path)) return fail_with(g_fault->error_number());
    const QString real = g_fault ? g_fault->real_path(FileOp::size, path) : path;
    if (::stat(QFile::encodeName(real).constData(), &st) == 0) {
        size = st.st_size;
        return true;
    }
    // A missing file counts as size 0: ENOENT gives size 0 and true, while EACCES gives false.
    if (errno != ENOENT) return fail_with(errno);
    size = 0;
    return true;
}

bool write_at(QFile& f, qint64 offset, const QByteArray& bytes) {
    g_last_error.clear();
    // A refusal by the journal stops the write before anything reaches the file.
    if (SaveJournal* j = SaveJournal::active(); j && !j->before_write(f, offset, bytes.size())) return false;
    qint64 allowed = bytes.size();
    // The fault's count is clamped to the request: 10 for a 4-byte write becomes 4, and -1 becomes
    // 0, which writes nothing and then fails below.
    if (g_fault) allowed = std::clamp<qint64>(g_fault->allow_write(f.fileName(), offset, bytes.size()), 0, bytes.size());
    if (!f.seek(offset)) return fail_with(f);
    // A short count carries no reason; writing the rest then fails with it (no space left).
    for (qint64 done = 0; done < allowed;) {
        // QFile::write may take fewer bytes than asked, so the loop goes on until allowed bytes
        // are done; 0 or less is a failure.
        const qint64 n = f.write(bytes.constData() + done, allowed - done);
        if (n <= 0) return fail_with(f);
        done += n;
    }
    // allowed can only be short when a fault clamped it, so g_fault is set here.
    if (allowed < bytes.size()) return fail_with(g_fault->error_number());
    return true;
}

bool resize_file(QFile& f, qint64 size) {
    g_last_error.clear();
    if (!change_allowed(FileOp::resize, f.fileName())) return false;
    if (f.handle() < 0) return fail_with(EBADF);
    if (::ftruncate(real_descriptor(FileOp::resize, f), off_t(size)) != 0) return fail_with(errno);
    return true;
}

bool sync_file(QFile& f) {
    g_last_error.clear();
    if (!change_allowed(FileOp::sync_file, f.fileName())) return false;
    if (f.handle() < 0) return fail_with(EBADF);
    // Here only change_allowed can refuse; the descriptor is never swapped.
    if (::fsync(f.handle()) != 0) return fail_with(errno);
    return true;
}

bool remove_file(const QString& path) {
    g_last_error.clear();
    if (!change_allowed(FileOp::remove, path)) return false;
    // Removing a file that is already gone counts as success.
    if (::unlink(QFile::encodeName(path).constData()) != 0 && errno != ENOENT) return fail_with(errno);
    return true;
}

bool sync_folder(const QString& folder) {
    g_last_error.clear();
    if (!change_allowed(FileOp::sync_folder, folder)) return false;
    // O_DIRECTORY makes the open fail on anything but a folder; fsync on it makes renames and
    // removals inside it durable.
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return fail_with(errno);
    const bool ok = ::fsync(fd) == 0;
    // errno is saved before close, which may overwrite it.
    const int err = errno;
    ::close(fd);
    return ok ? true : fail_with(err);
}

bool rename_file(const QString& from, const QString& to) {
    g_last_error.clear();
    if (!change_allowed(FileOp::rename, from)) return false;
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0) return fail_with(errno);
    return true;
}

bool remove_file_at(int folder, const QByteArray& name, const QString& path) {
    g_last_error.clear();
    if (!change_allowed(FileOp::remove, path)) return false;
    if (::unlinkat(folder, name.constData(), 0) != 0 && errno != ENOENT) return fail_with(errno);
    return true;
}

bool sync_folder_at(int folder, const QString& path) {
    g_last_error.clear();
    if (!change_allowed(FileOp::sync_folder, path)) return false;
    if (::fsync(folder) != 0) return fail_with(errno);
    return true;
}

bool rename_file_at(int from_folder, const QByteArray& from, int to_folder, const QByteArray& to, const QString& from_path) {
    g_last_error.clear();
    if (!change_allowed(FileOp::rename, from_path)) return false;
    if (::renameat(from_folder, from.constData(), to_folder, to.constData()) != 0) return fail_with(errno);
    return true;
}

bool FileAt::create(int folder, const QByteArray& name, mode_t mode) {
    g_last_error.clear();
    // O_EXCL with O_NOFOLLOW fails if anything, a link included, stands at name, so the file is
    // always newly made.
    const int fd = ::openat(folder, name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0) return fail_with(errno);
    // On success AutoCloseHandle hands fd to QFile; otherwise it is closed here.
    if (open(fd, QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) return true;
    ::close(fd);
    return fail_with(*this);
}

void before_open_below(const QString& path) {
    if (g_fault) g_fault->before_open(path);
}

QString not_regular(mode_t mode) {
    if (S_ISREG(mode)) return {};
    if (S_ISDIR(mode)) return QString::fromLocal8Bit(std::strerror(EISDIR));
    if (S_ISFIFO(mode)) return QStringLiteral("Not a regular file but a named pipe (FIFO)");
    if (S_ISSOCK(mode)) return QStringLiteral("Not a regular file but a socket");
    if (S_ISCHR(mode) || S_ISBLK(mode)) return QStringLiteral("Not a regular file but a device");
    if (S_ISLNK(mode)) return QStringLiteral("Not a regular file but a symbolic link");
    return QStringLiteral("Not a regular file");
}

QString not_regular_at(const QString& path) {
    struct stat st {};
    // A failed stat (for example, no file yet) gives "" and leaves the decision to QFile::open, so
    // a file can still be created for writing.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return {};
    return not_regular(st.st_mode);
}

bool open_file(QFile& f, QIODevice::OpenMode mode) {
    g_last_error.clear();
    // Looked at before it is opened: opening a device can act on it. A file that takes the
    // checked one's place in between is seen on the descriptor below.
    if (const QString why = not_regular_at(f.fileName()); !why.isEmpty()) {
        g_last_error = why;
        return false;
    }
    if (!f.open(mode)) return fail_with(f);
    struct stat st {};
    // Checking the opened descriptor catches something put in the path's place after the first
    // look; f is closed before the error is reported.
    if (::fstat(f.handle(), &st) != 0) {
        const int err = errno;
        f.close();
        return fail_with(err);
    }
    if (const QString why = not_regular(st.st_mode); !why.isEmpty()) {
        f.close();
        g_last_error = why;
        return false;
    }
    return true;
}

} // namespace qb

/*
 * Opens folders as descriptors and reaches everything below them through openat and fstatat
 * relative to those descriptors, with O_NOFOLLOW on every name below the one first opened. Folder
 * owns one descriptor, which it closes when destroyed or assigned over, and keeps the path it was
 * opened by for messages. list_folder_entries and open_file_below take an open Folder and work
 * only through its descriptor. shown_name turns raw name bytes into text for messages, escaping
 * whatever is not UTF-8.
 */
#include "core/folder_entries.h"

#include "core/file_io.h"

#include <QFileInfo>
#include <QStringList>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace qb {
namespace {

QString error_of(int err) { return QString::fromLocal8Bit(std::strerror(err)); }

// Anything that is not a regular file, folder or link counts as special.
FolderEntry::Kind kind_of(mode_t mode) {
    if (S_ISREG(mode)) return FolderEntry::file;
    if (S_ISDIR(mode)) return FolderEntry::folder;
    return S_ISLNK(mode) ? FolderEntry::link : FolderEntry::special;
}

// Why what stands at name in the folder fd is no folder (want_folder) or no regular file; ""
// when it is. A link is neither. not_there: nothing stands there.
QString refused(int fd, const QByteArray& name, bool want_folder, bool* not_there = nullptr) {
    struct stat st {};
    // Any failure of the look, not only ENOENT, sets not_there.
    if (::fstatat(fd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        if (not_there) *not_there = true;
        return error_of(errno);
    }
    if (want_folder) return S_ISDIR(st.st_mode) ? QString() : error_of(ENOTDIR);
    return not_regular(st.st_mode);
}

// The length of the UTF-8 sequence at the start of s, 0 when it is none (a stray byte, an
// overlong form, a surrogate or a code point above U+10FFFF).
qsizetype utf8_sequence(QByteArrayView s) {
    const auto b = [&](qsizetype i) { return uchar(s[i]); };
    const uchar lead = b(0);
    if (lead < 0x80) return 1;
    qsizetype n = 0;
    // The narrowed ranges reject overlong forms after E0 and F0, surrogates after ED, and code
    // points past U+10FFFF after F4; for example ED A0 80 fails here because A0 is above 9F.
    uchar low = 0x80, high = 0xBF;  // the second byte's range
    if (lead >= 0xC2 && lead <= 0xDF) n = 2;
    else if (lead == 0xE0) n = 3, low = 0xA0;
    else if (lead == 0xED) n = 3, high = 0x9F;
    else if (lead >= 0xE1 && lead <= 0xEF) n = 3;
    else if (lead == 0xF0) n = 4, low = 0x90;
    else if (lead == 0xF4) n = 4, high = 0x8F;
    else if (lead >= 0xF1 && lead <= 0xF3) n = 4;
    else return 0;
    // s must not be empty, since b(0) is read unchecked; shown_name only calls it with at least
    // one byte. The size check comes before b(1) is read.
    if (s.size() < n || b(1) < low || b(1) > high) return 0;
    for (qsizetype i = 2; i < n; ++i)
        if (b(i) < 0x80 || b(i) > 0xBF) return 0;
    return n;
}

} // namespace

Folder::~Folder() {
    if (fd_ >= 0) ::close(fd_);
}

// The source is left at -1, so its destructor does not close the descriptor that was taken.
Folder::Folder(Folder&& other) noexcept : fd_(std::exchange(other.fd_, -1)), path_(std::move(other.path_)) {}

// The self-check keeps a self-move from closing its own descriptor.
Folder& Folder::operator=(Folder&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
        path_ = std::move(other.path_);
    }
    return *this;
}

// Assigning an empty Folder first closes any earlier descriptor, so a failed open leaves this
// closed with an empty path.
bool Folder::open(const QString& path, bool follow, QString& why) {
    *this = Folder();
    // A name that ends in '/' is followed through a link whatever the flags say.
    QByteArray name = QFile::encodeName(path);
    while (name.size() > 1 && name.endsWith('/')) name.chop(1);
    // Example: "/data//" is opened as "/data", and "/" stays "/".
    fd_ = ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | (follow ? 0 : O_NOFOLLOW));
    if (fd_ < 0) {
        // A link refused by O_NOFOLLOW fails with ELOOP; it is reported as ENOTDIR.
        why = error_of(errno == ELOOP ? ENOTDIR : errno);
        return false;
    }
    path_ = QFile::decodeName(name);
    return true;
}

bool Folder::open_in(const Folder& parent, QByteArrayView name, QString& why) {
    *this = Folder();
    const QByteArray own(name.data(), name.size());
    fd_ = ::openat(parent.fd(), own.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd_ < 0) {
        // errno is saved before refused runs fstatat, which may overwrite it. refused's reason,
        // such as ENOTDIR for a link or file, is preferred; otherwise the open's own error, such
        // as EACCES, is used.
        const int err = errno;
        const QString why_not = refused(parent.fd(), own, true);
        why = why_not.isEmpty() ? error_of(err) : why_not;
        return false;
    }
    path_ = parent.path_of(name);
    return true;
}

QString Folder::path_of(QByteArrayView rel) const {
    // Example: path "/" and rel "a" give "/a"; path "/x" gives "/x/a"; an empty rel gives the path
    // itself.
    return rel.isEmpty() ? path_ : (path_.endsWith(u'/') ? path_ : path_ + u'/') + QString::fromUtf8(rel);
}

QString Folder::shown_path_of(QByteArrayView rel) const {
    return rel.isEmpty() ? path_ : (path_.endsWith(u'/') ? path_ : path_ + u'/') + shown_name(rel);
}

mode_t Folder::mode_of(QByteArrayView name) const {
    struct stat st {};
    // 0 is returned on any failure; no file type has mode 0.
    return ::fstatat(fd_, name.toByteArray().constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 ? st.st_mode : 0;
}

QString Folder::real_path() const {
    // The /proc link follows the open folder wherever it is now. When it cannot be read, the
    // opened path is resolved instead, which may name another folder by then.
    const QString link = QFile::symLinkTarget(QStringLiteral("/proc/self/fd/%1").arg(fd_));
    return link.isEmpty() ? QFileInfo(path_).canonicalFilePath() : link;
}

bool list_folder_entries(const Folder& folder, std::vector<FolderEntry>& entries, QString& why) {
    // The listing reads from its own descriptor, which starts at the folder's first entry.
    const int fd = folder.is_open() ? ::openat(folder.fd(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;
    // fdopendir takes over fd and closedir closes it; if fdopendir fails, fd is still ours and is
    // closed below.
    DIR* dir = fd < 0 ? nullptr : ::fdopendir(fd);
    if (!dir) {
        why = error_of(folder.is_open() ? errno : EBADF);
        if (fd >= 0) ::close(fd);
        return false;
    }
    int err = 0;
    for (;;) {
        // readdir returns null both at the end and on an error, and only errno tells the two
        // apart.
        errno = 0;
        const dirent* e = ::readdir(dir);
        if (!e) {
            err = errno;
            break;
        }
        const QByteArray name(e->d_name);
        if (name == "." || name == "..") continue;
        FolderEntry entry{name, FolderEntry::special};
        switch (e->d_type) {
        case DT_REG: entry.kind = FolderEntry::file; break;
        case DT_DIR: entry.kind = FolderEntry::folder; break;
        case DT_LNK: entry.kind = FolderEntry::link; break;
        // Some file systems leave d_type unknown. If fstatat fails for any reason but ENOENT, the
        // entry is kept as special.
        case DT_UNKNOWN: {
            struct stat st {};
            if (::fstatat(::dirfd(dir), name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0) entry.kind = kind_of(st.st_mode);
            else if (errno == ENOENT) continue;  // gone since it was listed
            break;
        }
        default: break;
        }
        // Entries are appended to what the vector already holds. On a read error, those found
        // before it stay in it.
        entries.push_back(std::move(entry));
    }
    ::closedir(dir);
    if (err == 0) return true;
    why = error_of(err);
    return false;
}

bool open_file_below(QFile& file, const Folder& folder, QByteArrayView rel, QString& why, bool* not_regular_file) {
    if (not_regular_file) *not_regular_file = false;
    if (!folder.is_open()) {
        why = error_of(EBADF);
        return false;
    }
    QList<QByteArray> names;
    // Example: "a/b/c" gives "a", "b", "c"; "a/" gives "a" and an empty last name.
    for (qsizetype at = 0;;) {
        const qsizetype slash = rel.indexOf('/', at);
        names << rel.sliced(at, (slash < 0 ? rel.size() : slash) - at).toByteArray();
        if (slash < 0) break;
        at = slash + 1;
    }
    int fd = folder.fd();
    // Closes only a descriptor opened here, never the folder's own.
    auto fail = [&](const QString& reason, bool kind) {
        why = reason;
        if (not_regular_file) *not_regular_file = kind;
        if (fd != folder.fd()) ::close(fd);
        return false;
    };
    for (qsizetype i = 0; i + 1 < names.size(); ++i) {
        const QByteArray& name = names[i];
        const int next = ::openat(fd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (next < 0) {
            const int err = errno;
            bool not_there = false;
            const QString why_not = refused(fd, name, true, &not_there);
            // not_regular is set only when something stands there and refused gave a reason, such
            // as a link or file where a folder was wanted.
            return fail(why_not.isEmpty() ? error_of(err) : why_not, !why_not.isEmpty() && !not_there);
        }
        if (fd != folder.fd()) ::close(fd);
        fd = next;
    }
    const QByteArray& name = names.back();
    // Looked at before it is opened; O_NOFOLLOW, O_NONBLOCK and the look at what was opened
    // close the gap in between, in which another program may put anything in its place.
    bool not_there = false;
    if (const QString why_not = refused(fd, name, false, &not_there); !why_not.isEmpty()) return fail(why_not, !not_there);
    before_open_below(folder.path_of(rel));
    // O_NONBLOCK keeps a FIFO placed there after the look from holding the open. O_NOCTTY keeps a
    // terminal from becoming the controlling one.
    const int file_fd = ::openat(fd, name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (file_fd < 0) {
        const int err = errno;
        // refused only ever sets not_there to true, so it is reset first.
        not_there = false;
        const QString why_not = refused(fd, name, false, &not_there);
        return fail(why_not.isEmpty() ? error_of(err) : why_not, !why_not.isEmpty() && !not_there);
    }
    if (fd != folder.fd()) ::close(fd);
    fd = file_fd;
    struct stat st {};
    // What counts is the object actually opened, whatever stood there at the earlier look.
    if (::fstat(fd, &st) != 0) return fail(error_of(errno), false);
    if (const QString why_not = not_regular(st.st_mode); !why_not.isEmpty()) return fail(why_not, true);
    // Reads of a regular file wait for the disk as usual.
    if (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) return fail(error_of(errno), false);
    // With AutoCloseHandle the QFile owns the descriptor on success; on failure, fail closes it.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) return fail(file.errorString(), false);
    return true;
}

QString shown_name(QByteArrayView name) {
    // A backslash forces the slow path, where it is shown as \x5C, so a name holding a literal
    // "\x41" cannot look like an escaped byte.
    if (name.isValidUtf8() && !name.contains('\\')) return QString::fromUtf8(name);
    QString shown;
    shown.reserve(name.size());
    for (qsizetype at = 0; at < name.size();) {
        const qsizetype n = name[at] == '\\' ? 0 : utf8_sequence(name.sliced(at));
        if (n == 0) {
            // Each such byte becomes two uppercase hex digits, zero-padded.
            shown += QStringLiteral("\\x") + QString::number(uchar(name[at]), 16).toUpper().rightJustified(2, u'0');
            ++at;
        } else {
            shown += QString::fromUtf8(name.sliced(at, n));
            at += n;
        }
    }
    return shown;
}

} // namespace qb

#include "core/folder_entries.h"

#include "core/file_io.h"

#include <QStringList>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qb {
namespace {

QString error_of(int err) { return QString::fromLocal8Bit(std::strerror(err)); }

int open_folder(const QString& folder, bool follow) {
    // A name that ends in '/' is followed through a link whatever the flags say.
    QByteArray path = QFile::encodeName(folder);
    while (path.size() > 1 && path.endsWith('/')) path.chop(1);
    return ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | (follow ? 0 : O_NOFOLLOW));
}

FolderEntry::Kind kind_of(mode_t mode) {
    if (S_ISREG(mode)) return FolderEntry::file;
    if (S_ISDIR(mode)) return FolderEntry::folder;
    return S_ISLNK(mode) ? FolderEntry::link : FolderEntry::special;
}

// Why what stands at name in the folder fd is no folder (want_folder) or no regular file; ""
// when it is. A link is neither.
QString refused(int fd, const QByteArray& name, bool want_folder) {
    struct stat st {};
    if (::fstatat(fd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) return error_of(errno);
    if (want_folder) return S_ISDIR(st.st_mode) ? QString() : error_of(ENOTDIR);
    return not_regular(st.st_mode);
}

} // namespace

bool list_folder_entries(const QString& folder, bool follow_folder, std::vector<FolderEntry>& entries, QString& why) {
    const int fd = open_folder(folder, follow_folder);
    DIR* dir = fd < 0 ? nullptr : ::fdopendir(fd);
    if (!dir) {
        why = error_of(errno == ELOOP ? ENOTDIR : errno);
        if (fd >= 0) ::close(fd);
        return false;
    }
    int err = 0;
    for (;;) {
        errno = 0;
        const dirent* e = ::readdir(dir);
        if (!e) {
            err = errno;
            break;
        }
        const QByteArray name(e->d_name);
        if (name == "." || name == "..") continue;
        FolderEntry entry{QFile::decodeName(name), FolderEntry::special};
        switch (e->d_type) {
        case DT_REG: entry.kind = FolderEntry::file; break;
        case DT_DIR: entry.kind = FolderEntry::folder; break;
        case DT_LNK: entry.kind = FolderEntry::link; break;
        case DT_UNKNOWN: {
            struct stat st {};
            if (::fstatat(::dirfd(dir), name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0) entry.kind = kind_of(st.st_mode);
            else if (errno == ENOENT) continue;  // gone since it was listed
            break;
        }
        default: break;
        }
        entries.push_back(std::move(entry));
    }
    ::closedir(dir);
    if (err == 0) return true;
    why = error_of(err);
    return false;
}

bool open_file_below(QFile& file, const QString& folder, bool follow_folder, const QString& rel, QString& why) {
    const QStringList names = rel.split(u'/');
    int fd = open_folder(folder, follow_folder);
    if (fd < 0) {
        why = error_of(errno == ELOOP ? ENOTDIR : errno);
        return false;
    }
    auto fail = [&](const QString& reason) {
        why = reason;
        ::close(fd);
        return false;
    };
    for (qsizetype i = 0; i + 1 < names.size(); ++i) {
        const QByteArray name = QFile::encodeName(names[i]);
        const int next = ::openat(fd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (next < 0) {
            const int err = errno;
            const QString why_not = refused(fd, name, true);
            return fail(why_not.isEmpty() ? error_of(err) : why_not);
        }
        ::close(fd);
        fd = next;
    }
    const QByteArray name = QFile::encodeName(names.back());
    // Looked at before it is opened; O_NOFOLLOW and the look at what was opened close the
    // gap in between.
    if (const QString why_not = refused(fd, name, false); !why_not.isEmpty()) return fail(why_not);
    const int file_fd = ::openat(fd, name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (file_fd < 0) {
        const int err = errno;
        const QString why_not = refused(fd, name, false);
        return fail(why_not.isEmpty() ? error_of(err) : why_not);
    }
    ::close(fd);
    fd = file_fd;
    struct stat st {};
    if (::fstat(fd, &st) != 0) return fail(error_of(errno));
    if (const QString why_not = not_regular(st.st_mode); !why_not.isEmpty()) return fail(why_not);
    // Reads of a regular file wait for the disk as usual.
    if (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) return fail(error_of(errno));
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) return fail(file.errorString());
    return true;
}

} // namespace qb

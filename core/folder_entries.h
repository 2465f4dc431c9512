#pragma once
// A folder's own files, read without following a link below it. A name is the bytes it is
// on the disk: one that is no UTF-8 (written in another code page) is listed, opened and
// written by those bytes, never by a decoded text. A folder is opened once and what is
// below it is reached through that handle, so a path that is swapped for a link (or for
// another folder) while it is open changes nothing of what is read or written.
#include <QByteArray>
#include <QByteArrayView>
#include <QFile>
#include <QString>
#include <sys/types.h>
#include <vector>

namespace qb {

class Folder {
public:
    Folder() = default;
    ~Folder();
    Folder(Folder&& other) noexcept;
    Folder& operator=(Folder&& other) noexcept;
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;

    // follow: the last name of path may be a link (a folder the user picked, the program
    // folder); no other name below it is followed later.
    bool open(const QString& path, bool follow, QString& why);
    // A folder directly inside parent, never reached through a link.
    bool open_in(const Folder& parent, QByteArrayView name, QString& why);
    bool is_open() const { return fd_ >= 0; }
    int fd() const { return fd_; }
    // The path it was opened by: what messages and the file layer's fault hooks are told.
    const QString& path() const { return path_; }
    QString path_of(QByteArrayView rel) const;
    // The same as a message shows it (shown_name).
    QString shown_path_of(QByteArrayView rel) const;
    // The mode of what stands at name in the folder, a link not followed; 0 when nothing does.
    mode_t mode_of(QByteArrayView name) const;
    // Where the folder that was opened is now, its links resolved: whatever its path names
    // since, this is the folder read and written.
    QString real_path() const;

private:
    int fd_ = -1;
    QString path_;
};

struct FolderEntry {
    enum Kind { file, folder, link, special };  // special: a FIFO, a socket or a device
    QByteArray name;
    Kind kind = special;
};

// The entries of folder in listing order, "." and ".." left out; none is followed through a link.
bool list_folder_entries(const Folder& folder, std::vector<FolderEntry>& entries, QString& why);

// Opens folder's rel for reading (rel: names joined by '/'), no name of rel followed through
// a link, and only when it is a regular file: a FIFO would hold open() until a writer came,
// and opening a device can act on it. not_regular: what stands there (or stood there when it
// was opened) is no regular file; false with every other failure.
bool open_file_below(QFile& file, const Folder& folder, QByteArrayView rel, QString& why, bool* not_regular = nullptr);

// A name as messages and the log show it: its UTF-8 as text, and each byte that is no part
// of UTF-8 as \xE9, so that two names are never shown alike.
QString shown_name(QByteArrayView name);

} // namespace qb

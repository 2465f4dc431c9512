#pragma once
// A folder's own files, read without following a link below it. A copy that listed a name
// as a file opens it through the same rule, so a link put in its place in between (or in
// place of a folder on its way) is refused, not read.
#include <QFile>
#include <QString>
#include <vector>

namespace qb {

struct FolderEntry {
    enum Kind { file, folder, link, special };  // special: a FIFO, a socket or a device
    QString name;
    Kind kind = special;
};

// The entries of folder in listing order, "." and ".." left out; none is followed through a
// link. follow_folder: folder's own name may be a link (a folder the user picked).
bool list_folder_entries(const QString& folder, bool follow_folder, std::vector<FolderEntry>& entries, QString& why);

// Opens folder/rel for reading (rel: names joined by '/'), no name of rel followed through a
// link, and only when it is a regular file: a FIFO would hold open() until a writer came,
// and opening a device can act on it. follow_folder as above.
bool open_file_below(QFile& file, const QString& folder, bool follow_folder, const QString& rel, QString& why);

} // namespace qb

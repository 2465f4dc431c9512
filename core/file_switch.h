#pragma once
// Files of one folder replaced as one set. Each new file is first copied into a staging
// folder beside them and synced; one record then names the switch, and the renames
// follow. A switch found later is finished when its record is whole, and undone when it
// is not, so a kill or a full disk at any point leaves the set all old or all new.
#include "core/folder_entries.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

namespace qb {

class FileSwitch {
public:
    // folder: where the files of the set live, open for the switch's whole life; a file is
    // named by its bytes relative to it, in the folder itself or in one of its direct
    // sub-folders. Nothing below the folder is reached through a link.
    explicit FileSwitch(const Folder& folder);
    ~FileSwitch();  // a switch not made is undone
    FileSwitch(const FileSwitch&) = delete;
    FileSwitch& operator=(const FileSwitch&) = delete;

    // rel takes the place of a copy of from's file rel (from stays open until the staging is
    // done); tag is handed back when it fails. No name of rel below from is followed through
    // a link: the staging fails on one. may_leave_out: a file that cannot be read, or is no
    // regular file when it is opened, is left out of the switch (not_copied() tells it)
    // instead of failing it; one that cannot be written fails it all the same.
    void copy_in(const QByteArray& rel, const Folder& from, int tag, bool may_leave_out = false);
    // rel is removed by the switch.
    void remove(const QByteArray& rel, int tag);

    // Copies every replacement into the staging folder and syncs it; nothing in the
    // folder itself changes. false: why and failed_tag tell what failed; the staging is
    // cleared.
    bool stage(QString& why, int& failed_tag);
    struct NotCopied {
        QByteArray rel;
        QString why;
        bool not_regular = false;  // a link or a special file stood there when it was opened
    };
    // The file that failed the staging because it could not be read; "" when the staging
    // failed otherwise.
    const QByteArray& unreadable() const { return unreadable_; }
    // The files that stage() left out.
    const std::vector<NotCopied>& not_copied() const { return not_copied_; }
    // The commit point, then the renames. committed: the commit point was passed, so the
    // set is new, or will be once a later settle has finished the renames. keep_record:
    // the record stays until close(), and a start in between says the switch was cut short.
    bool make(bool keep_record, bool& committed, QString& why);
    bool close(QString& why);

    enum class Settled { nothing, finished, undone };
    static constexpr qsizetype kMostKeptNames = 100;
    struct Settlement {
        Settled what = Settled::nothing;
        // Names of a finished record left as they are (as shown_name shows them): a folder
        // stands in the file's place, or the staging no longer holds the file (or holds a
        // link or a folder there).
        QStringList kept;
        // Names kept past the first kMostKeptNames, which kept lists: a damaged record may hold
        // millions.
        qsizetype kept_more = 0;
        // Why the staging folder is still there ("" when it is gone): something in it could
        // not be removed, or it is no folder.
        QString not_cleared;
    };
    // Finishes or undoes a switch that a kill left in folder. Nothing in or below the
    // staging folder is followed through a link. false: a whole record could not be
    // finished (why says why); the set is then mixed until a later settle works.
    static bool settle(const Folder& folder, Settlement& done, QString& why);
    // The same for the folder at path (its own name may be a link); one that cannot be
    // opened holds no switch.
    static bool settle(const QString& folder, Settlement& done, QString& why);

    static QString staging_folder(const QString& folder);

private:
    struct Change {
        QByteArray rel;
        const Folder* from = nullptr;  // nullptr: removal
        int tag = 0;
        bool may_leave_out = false;
        bool left_out = false;
    };
    bool clear_staging(QString& why);

    const Folder& folder_;
    std::vector<Change> changes_;
    std::vector<NotCopied> not_copied_;
    QByteArray unreadable_;
    bool staged_ = false;
    bool made_ = false;
};

} // namespace qb

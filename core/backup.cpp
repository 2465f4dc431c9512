// Backup of the data files and the page folders to a folder of the user's choice, and
// the way back.
#include "core/core.h"
#include "core/file_io.h"
#include "core/file_switch.h"
#include "core/folder_entries.h"
#include "core/save_file.h"
#include "core/text_helpers.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <sys/stat.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>

namespace qb {
namespace {

constexpr int16_t kWaitBackupRestore = 1;  // the wait window's picture for this work

const QString kDriveHint = QStringLiteral(
    "Please ensure that the drive selected is ready (Hint: Check that the CD or floppy disk is in the drive). Error: ");


QString with_slash(const QString& folder) { return folder.endsWith(u'/') ? folder : folder + u'/'; }

// A folder's entries in listing order, hidden names (this system's hidden files) left out;
// nothing below folder is followed through a link. false: it could not be listed (why; last:
// the name last listed).
bool list_folder(const Folder& folder, std::vector<FolderEntry>& entries, QString& last, QString& why) {
    std::vector<FolderEntry> all;
    const bool listed = list_folder_entries(folder, all, why);
    if (!all.empty()) last = shown_name(all.back().name);
    for (FolderEntry& e : all)
        if (!e.name.startsWith('.')) entries.push_back(std::move(e));
    return listed;
}

// What stands at a data file's name in folder, a link not followed.
mode_t mode_in(const Folder& folder, const QString& name) { return folder.mode_of(QFile::encodeName(name)); }
bool is_plain_file(const Folder& folder, const QString& name) { return S_ISREG(mode_in(folder, name)); }
bool stands(const Folder& folder, const QString& name) { return mode_in(folder, name) != 0; }

// A link in a page folder's place: one that names a folder (looked at, never opened).
bool is_folder_link(const FolderEntry& e, const Folder& folder) {
    struct stat st {};
    return e.kind == FolderEntry::link && ::fstatat(folder.fd(), e.name.constData(), &st, 0) == 0 && S_ISDIR(st.st_mode);
}

// A hostile backup may hold millions of links: the log names the first ones and counts the rest.
constexpr qsizetype kMostLeftOutNames = 100;

void note_left_out(Core::LeftOut& left_out, const QString& rel) {
    if (left_out.names.size() < kMostLeftOutNames) left_out.names << rel;
    ++left_out.count;
}

void note_not_copied(Core::LeftOut& left_out, const QString& rel, const QString& why) {
    if (left_out.not_copied_names.size() < kMostLeftOutNames)
        left_out.not_copied_names << path_in_message(rel) + QStringLiteral(" (") + why + u')';
    ++left_out.not_copied;
}

QByteArray joined(const QByteArray& sub, const QByteArray& name) { return sub + '/' + name; }

// What a switch's staging left out: links and special files put in a page's place since it
// was listed, and pages that could not be read.
void note_not_staged(Core::LeftOut& left_out, const FileSwitch& files) {
    for (const FileSwitch::NotCopied& n : files.not_copied()) {
        if (n.not_regular) note_left_out(left_out, shown_name(n.rel));
        else note_not_copied(left_out, shown_name(n.rel), n.why);
    }
}

// Each name is quoted as messages quote it: a control character of a hostile name starts no
// line of its own.
void log_left_out(Core& c, const QString& operation) {
    const Core::LeftOut& left_out = c.copy_left_out;
    for (const QString& name : left_out.names)
        c.append_log(QStringLiteral("Left out of the ") + operation + QStringLiteral(", a link or special file: ") +
                     path_in_message(name));
    if (const qsizetype more = left_out.count - left_out.names.size(); more > 0)
        c.append_log(QStringLiteral("Left out of the %1: %2 more links or special files").arg(operation).arg(more));
    for (const QString& name : left_out.not_copied_names)
        c.append_log(QStringLiteral("Left out of the ") + operation + QStringLiteral(", a file that could not be copied: ") +
                     name);
    if (const qsizetype more = left_out.not_copied - left_out.not_copied_names.size(); more > 0)
        c.append_log(QStringLiteral("Left out of the %1: %2 more files that could not be copied").arg(operation).arg(more));
}

// path lies in folder or is it; both with their links resolved.
bool is_inside(const QString& path, const QString& folder) { return path == folder || path.startsWith(with_slash(folder)); }

// The backup folder that folder (links resolved) is, or lies in; "" when there is none.
QString enclosing_backup(const QString& folder, const QString& backup_name) {
    for (QString p = folder; !p.isEmpty(); p = QFileInfo(p).path()) {
        if (QFileInfo(p).fileName() == backup_name) return p;
        if (QFileInfo(p).isRoot()) break;
    }
    return QString();
}

// A staging folder that a settle left in place, named so that the user can find it.
QString staging_not_cleared(const QString& folder, const QString& why) {
    return QStringLiteral("The staging folder ") +
           path_in_message(QDir::toNativeSeparators(FileSwitch::staging_folder(folder))) +
           QStringLiteral(" could not be cleared. Error: ") + why + u'.';
}

} // namespace

QString Core::left_out_note() const {
    QString note;
    if (const qsizetype n = copy_left_out.count; n == 1)
        note += QStringLiteral("\r\n1 link or special file was left out and not copied; logs.txt names it.");
    else if (n > 1)
        note += QStringLiteral("\r\n%1 links or special files were left out and not copied; logs.txt names them.").arg(n);
    if (const qsizetype n = copy_left_out.not_copied; n == 1)
        note += QStringLiteral("\r\n1 file could not be copied; logs.txt names it.");
    else if (n > 1)
        note += QStringLiteral("\r\n%1 files could not be copied; logs.txt names them.").arg(n);
    return note;
}

void Core::copy_folder_files(const Folder& from, const QByteArray& sub, const Folder& to) {
    QString name;
    auto failed = [&](const QString& why) {
        show_message(msg_error, QStringLiteral("Copy files in Sub-Folder error: ") + why + QStringLiteral(". Source: ") +
                                    path_in_message(from.shown_path_of(sub)) + QStringLiteral(", Dest: ") +
                                    path_in_message(to.shown_path_of(sub)) + QStringLiteral(" Filename: ") + path_in_message(name));
    };
    // The folder is one that its parent listed as a folder: a link in its place since is not
    // followed, nor is any below it.
    Folder source;
    std::vector<FolderEntry> entries;
    QString last, why;
    if (!source.open_in(from, sub, why)) {
        // Put in the folder's place since it was listed: left out as the listing would have.
        if (const mode_t mode = from.mode_of(sub); mode != 0 && !S_ISDIR(mode)) return note_left_out(copy_left_out, shown_name(sub));
        return failed(why);
    }
    if (!list_folder(source, entries, last, why)) return failed(why);
    Folder destination;
    if (::mkdirat(to.fd(), sub.constData(), 0777) != 0 && errno != EEXIST) why = QString::fromLocal8Bit(std::strerror(errno));
    else destination.open_in(to, sub, why);
    bool stopped = !destination.is_open();
    if (stopped) failed(why);
    for (const FolderEntry& e : entries) {
        if (e.kind == FolderEntry::folder) continue;  // one level only
        const QString rel = shown_name(joined(sub, e.name));
        if (e.kind != FolderEntry::file) {
            note_left_out(copy_left_out, rel);
            continue;
        }
        // Once a file could not be written, the rest of the folder is told, not tried.
        if (stopped) {
            note_not_copied(copy_left_out, rel, why);
            continue;
        }
        QFile in;
        bool not_regular_file = false, read_failed = false;
        if (!open_file_below(in, source, e.name, why, &not_regular_file)) {
            if (not_regular_file) note_left_out(copy_left_out, rel);
            else note_not_copied(copy_left_out, rel, why);
            continue;
        }
        if (copy_whole_file_at(in, destination, e.name, why, read_failed)) continue;
        note_not_copied(copy_left_out, rel, why);
        if (read_failed) continue;
        name = shown_name(e.name);
        failed(why);
        stopped = true;
    }
}

bool Core::copy_folder_tree(const Folder& from, const Folder& to) {
    std::vector<FolderEntry> entries;
    QString last, why;
    if (!list_folder(from, entries, last, why)) {
        show_message(msg_error, QStringLiteral("Failed to Copy Folder: ") + path_in_message(last) + QStringLiteral(", Error: ") + why);
        return false;
    }
    const QByteArray backup_name = QFile::encodeName(backup_foldername);
    for (const FolderEntry& e : entries) {
        if (e.name == backup_name) continue;
        if (e.kind == FolderEntry::folder) copy_folder_files(from, e.name, to);
        else if (is_folder_link(e, from)) note_left_out(copy_left_out, shown_name(e.name));
    }
    return true;
}

namespace {

void show_wait(Core& c, const QString& text) {
    if (c.hooks.user_update_set_message) c.hooks.user_update_set_message(text, kWaitBackupRestore);
    // One pass of the event loop, so the window paints before the copying holds the thread.
    if (QCoreApplication::instance()) QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void hide_wait(Core& c) {
    if (c.hooks.user_update_hide) c.hooks.user_update_hide();
}

// The tables as a fresh start would build them from the files now in the program folder.
void reload_tables(Core& c) {
    c.load_summary_data();
    c.load_checklists();
    c.current_checklist = c.Checklists.value(0);
    c.current_checklist_index = 0;
    c.load_preferences();
}

} // namespace

namespace {

// The program folder's page folders and their files, as the backup copies them: one level,
// regular files only; a backup folder is no page folder. A link or a special file where a page
// folder or a page would be goes to left_out. false: a folder could not be listed (why, and
// the name last listed).
bool page_files(const Folder& root, const QString& backup_name, std::vector<QByteArray>& rels, Core::LeftOut& left_out,
                QString& last, QString& why) {
    std::vector<FolderEntry> subs;
    if (!list_folder(root, subs, last, why)) return false;
    const QByteArray backup = QFile::encodeName(backup_name);
    for (const FolderEntry& sub : subs) {
        if (sub.name == backup) continue;
        if (sub.kind != FolderEntry::folder) {
            if (is_folder_link(sub, root)) note_left_out(left_out, shown_name(sub.name));
            continue;
        }
        Folder folder;
        std::vector<FolderEntry> files;
        if (!folder.open_in(root, sub.name, why) || !list_folder(folder, files, last, why)) {
            last = shown_name(sub.name);
            return false;
        }
        for (const FolderEntry& f : files) {
            if (f.kind == FolderEntry::file) rels.push_back(joined(sub.name, f.name));
            else if (f.kind != FolderEntry::folder) note_left_out(left_out, shown_name(joined(sub.name, f.name)));
        }
    }
    return true;
}

// Why a switch's staging failed, with the data file it could not read.
QString staging_failure(const QString& why, const QByteArray& rel) {
    return rel.isEmpty() ? why : why + QStringLiteral(" (") + path_in_message(shown_name(rel)) + u')';
}

} // namespace

// The backup folder changes as one: every file of the new backup is staged beside the
// older one and switched in one step, so a backup cut short leaves the older one whole. The
// picked folder is opened once, and the backup is written only into a QB_BackupData that is
// a folder of its own in it, through that handle.
bool Core::backup_data(const QString& folder) {
    copy_left_out = LeftOut{};
    show_wait(*this, QStringLiteral("Please Wait...Backup In Progress."));
    const QString target_folder = with_slash(folder) + backup_foldername;
    auto failed = [&](int step, const QString& why) {
        hide_wait(*this);
        show_message(msg_error, QStringLiteral("Unable to Backup Data. Progress: ") + QString::number(step) +
                                    QStringLiteral(" Error: ") + why);
        return false;
    };
    auto not_ready = [&](const QString& why) {
        hide_wait(*this);
        show_message(msg_error, QStringLiteral("Unable to Backup Data. ") + kDriveHint + why);
        return false;
    };

    // The folders as they are opened here are the ones checked, read and written.
    QString why;
    Folder picked, backup, program;
    if (!picked.open(folder, true, why)) return not_ready(why);  // the picked folder itself must exist
    if (!program.open(program_folder_, true, why)) return failed(1, why);
    const QString target_real = with_slash(picked.real_path()) + backup_foldername;
    // Inside the program folder the backup would list itself as one of the folders to copy.
    if (is_inside(target_real, program.real_path())) {
        hide_wait(*this);
        show_message(msg_error, QStringLiteral("Unable to Backup Data. The backup folder ") +
                                    path_in_message(QDir::toNativeSeparators(target_real)) +
                                    QStringLiteral(" lies inside the program folder ") +
                                    path_in_message(QDir::toNativeSeparators(program_folder_)) +
                                    QStringLiteral(". Please select a folder outside the program folder."));
        return false;
    }
    // Inside a backup folder the next restore from it, or backup into it, would take this
    // backup for a page folder.
    if (const QString outer = enclosing_backup(picked.real_path(), backup_foldername); !outer.isEmpty()) {
        hide_wait(*this);
        show_message(msg_error, QStringLiteral("Unable to Backup Data. The folder ") +
                                    path_in_message(QDir::toNativeSeparators(picked.real_path())) +
                                    QStringLiteral(" lies inside the backup folder ") +
                                    path_in_message(QDir::toNativeSeparators(outer)) +
                                    QStringLiteral(". Please select a folder outside the backup folder."));
        return false;
    }
    const QByteArray backup_name = QFile::encodeName(backup_foldername);
    if (::mkdirat(picked.fd(), backup_name.constData(), 0777) != 0 && errno != EEXIST)
        return not_ready(QString::fromLocal8Bit(std::strerror(errno)));
    if (!backup.open_in(picked, backup_name, why)) {
        // A link there would take the backup wherever it points.
        if (S_ISLNK(mode_in(picked, backup_foldername))) {
            hide_wait(*this);
            show_message(msg_error, QStringLiteral("Unable to Backup Data. ") +
                                        path_in_message(QDir::toNativeSeparators(target_folder)) +
                                        QStringLiteral(" is not a folder but a symbolic link. Please select a folder "
                                                       "where it is a folder of its own, or none."));
            return false;
        }
        return not_ready(why);
    }
    // An earlier backup cut short is first made whole: the older one or the newer one.
    FileSwitch::Settlement earlier;
    if (!FileSwitch::settle(backup, earlier, why)) return not_ready(why);
    if (!earlier.not_cleared.isEmpty()) {
        hide_wait(*this);
        show_message(msg_error, QStringLiteral("Unable to Backup Data. ") +
                                    staging_not_cleared(target_folder, earlier.not_cleared));
        return false;
    }

    FileSwitch files(backup);
    int step = 0;
    // A backup without one of these could not be restored: a link in its place, or one that
    // cannot be read, fails the staging.
    for (const QString& name : {vardata_filename, entries_filename, chklist_filename})
        files.copy_in(QFile::encodeName(name), program, ++step);
    step = 4;
    // pref.dat appears only once a preference was saved. Without it, an older copy must
    // not stay in the backup, or a restore would bring back preferences of another time.
    if (is_plain_file(program, pref_filename)) {
        files.copy_in(QFile::encodeName(pref_filename), program, step);
    } else {
        if (stands(program, pref_filename)) note_left_out(copy_left_out, pref_filename);
        if (stands(backup, pref_filename)) files.remove(QFile::encodeName(pref_filename), step);
    }
    step = 5;
    std::vector<QByteArray> pages;
    QString last;
    if (!page_files(program, backup_foldername, pages, copy_left_out, last, why)) {
        hide_wait(*this);
        show_message(msg_error, QStringLiteral("Failed to Copy Folder: ") + path_in_message(last) + QStringLiteral(", Error: ") + why);
        return false;
    }
    // A page that cannot be read is left out and told; the rest of the set is copied.
    for (const QByteArray& rel : pages) files.copy_in(rel, program, step, true);

    int failed_step = 0;
    if (!files.stage(why, failed_step)) return failed(failed_step, staging_failure(why, files.unreadable()));
    note_not_staged(copy_left_out, files);
    bool committed = false;
    if (!files.make(false, committed, why)) return failed(step, why);
    log_left_out(*this, QStringLiteral("backup"));
    hide_wait(*this);
    return true;
}

bool Core::settle_interrupted_restore(QString* staging_trouble) {
    QString why;
    FileSwitch::Settlement done;
    if (!FileSwitch::settle(program_folder_, done, why)) {
        restore_unfinished = true;
        show_message(msg_error, QStringLiteral("A restore of your data was cut short and could not be finished. Error: ") +
                                    why + QStringLiteral(". Nothing can be saved until it is finished at a later start."));
        return false;
    }
    QString told;
    if (done.what == FileSwitch::Settled::finished) {
        QStringList kept;
        for (const QString& rel : std::as_const(done.kept)) kept << message_path(rel);
        told = done.kept.isEmpty()
                   ? QStringLiteral("A restore of your data was cut short. It has now been finished: the data files "
                                    "are those of the backup.")
                   : QStringLiteral("A restore of your data was cut short. It has now been finished: the data files "
                                    "are those of the backup, but for these, left as they were because a folder "
                                    "stands in their place or their copy from the backup is gone: ") +
                         paths_in_message(kept, done.kept_more) + u'.';
        told += QStringLiteral(" Saved web pages may not all have been copied back; run the restore again to copy "
                               "them.");
    } else if (done.what == FileSwitch::Settled::undone) {
        told = done.not_cleared.isEmpty()
                   ? QStringLiteral("A restore of your data was cut short before it replaced any data file. It has "
                                    "been undone: your data is as it was before the restore.")
                   : QStringLiteral("A restore of your data was cut short before it replaced any data file: your data "
                                    "is as it was before the restore.");
    }
    QString trouble;
    if (!done.not_cleared.isEmpty()) trouble = staging_not_cleared(program_folder_, done.not_cleared);
    if (staging_trouble) {
        *staging_trouble = trouble;
    } else if (!trouble.isEmpty()) {
        told += (told.isEmpty() ? QString() : QStringLiteral(" ")) + trouble;
    }
    if (!told.isEmpty()) show_message(msg_warning, told);
    return true;
}

bool Core::restore_left_unfinished() {
    if (!restore_unfinished) return false;
    show_message(msg_error, QStringLiteral("Data NOT Saved. A restore of your data could not be finished; it is "
                                           "finished at the next start of Quorbelix."));
    return true;
}

// The data files change as one: each is staged beside its target and all are switched in
// one step, so a restore cut short leaves them all as they were or all as in the backup. The
// backup folder is opened once and read only through that handle: a restore takes one
// folder whole, whatever its path names while the restore runs.
bool Core::restore_data(const QString& folder) {
    copy_left_out = LeftOut{};
    QString why;
    Folder source, program;
    {
        std::vector<FolderEntry> entries;
        QString last;
        const bool opened = source.open(folder, true, why);
        if (!opened && !QFileInfo(folder).isDir()) return false;
        if (!opened || !list_folder(source, entries, last, why)) {
            show_message(msg_error, QStringLiteral("Unable to Restore Data. ") + kDriveHint + why);
            return false;
        }
        const bool any_file = std::any_of(entries.begin(), entries.end(),
                                          [](const FolderEntry& e) { return e.kind == FolderEntry::file; });
        if (!any_file && !S_ISDIR(mode_in(source, QFileInfo(FileSwitch::staging_folder(folder)).fileName()))) return false;
    }
    if (!program.open(program_folder_, true, why)) {
        show_message(msg_error, QStringLiteral("Unable to Restore Data. ") + kDriveHint + why);
        return false;
    }
    // From inside the program folder a restore would copy its files onto themselves.
    if (is_inside(source.real_path(), program.real_path())) {
        show_message(msg_error, QStringLiteral("Unable to Restore Data. The backup folder ") +
                                    path_in_message(QDir::toNativeSeparators(source.real_path())) +
                                    QStringLiteral(" lies inside the program folder ") +
                                    path_in_message(QDir::toNativeSeparators(program_folder_)) +
                                    QStringLiteral(". Please select a backup folder outside the program folder."));
        return false;
    }
    // A backup cut short is the older one or the newer one once settled; one that cannot
    // be settled is neither, and nothing is taken from it. A staging folder that the settle
    // leaves there is of no account: nothing is read from it.
    FileSwitch::Settlement backup_state;
    if (!FileSwitch::settle(source, backup_state, why)) {
        show_message(msg_error, QStringLiteral("Unable to Restore Data. The backup in ") +
                                    path_in_message(QDir::toNativeSeparators(folder)) +
                                    QStringLiteral(" was cut short and cannot be completed (") + why +
                                    QStringLiteral("). Nothing was restored; please select another backup."));
        return false;
    }
    const QString required[] = {vardata_filename, entries_filename, chklist_filename};
    for (const QString& name : required) {
        const mode_t mode = mode_in(source, name);
        if (mode == 0) {
            show_message(msg_error, QStringLiteral("Backup folder missing file: ") + name + QStringLiteral(" Restore Aborted"));
            return false;
        }
        // A link in a data file's place is no data file of the backup.
        if (const QString not_file = not_regular(mode); !not_file.isEmpty()) {
            show_message(msg_error, QStringLiteral("Backup folder file ") + name + QStringLiteral(": ") + not_file +
                                        QStringLiteral(". Restore Aborted"));
            return false;
        }
    }

    show_wait(*this, QStringLiteral("Please Wait...Restore In Progress."));
    auto failed = [&](int step, const QString& text) {
        hide_wait(*this);
        show_message(msg_error, QStringLiteral("Unable to Restore Data. Progress: ") + QString::number(step) +
                                    QStringLiteral(" Error: ") + text);
        return false;
    };
    // A restore cut short, then a save journal of the files being replaced (not the backup's).
    QString staging_trouble;
    if (!settle_interrupted_restore(&staging_trouble))
        return failed(0, QStringLiteral("an earlier restore is not finished"));
    if (!staging_trouble.isEmpty()) {
        hide_wait(*this);
        show_message(msg_error, QStringLiteral("Unable to Restore Data. ") + staging_trouble);
        return false;
    }
    if (!recover_interrupted_save()) return failed(0, last_file_error());

    FileSwitch files(program);
    int step = 0;
    for (const QString& name : required) files.copy_in(QFile::encodeName(name), source, ++step);
    step = 4;
    if (is_plain_file(source, pref_filename)) {
        files.copy_in(QFile::encodeName(pref_filename), source, step);
        step = 5;
    } else if (stands(source, pref_filename)) {
        note_left_out(copy_left_out, pref_filename);
    }
    int failed_step = 0;
    if (!files.stage(why, failed_step)) return failed(failed_step, staging_failure(why, files.unreadable()));
    // The switch's record stays while the page folders are copied: a start in between
    // tells that the restore was cut short.
    bool committed = false;
    if (!files.make(true, committed, why)) {
        if (!committed) return failed(step, why);
        // Past the commit point the files are the backup's, or become so at the next
        // start; the tables of before must not be saved over them until then.
        restore_unfinished = true;
        return failed(step, why + QStringLiteral(". The restore is finished at the next start of Quorbelix; until "
                                                 "then nothing can be saved."));
    }
    copy_folder_tree(source, program);
    if (!files.close(why)) show_message(msg_debug_data, QStringLiteral("Restore record not removed: ") + why);
    log_left_out(*this, QStringLiteral("restore"));

    // The wait window goes first: a box the loading shows (a checklist file without a
    // checklist) would stand behind it, and the program would seem to hang.
    hide_wait(*this);
    reload_tables(*this);
    current_entry.entry = SummaryData.value(0);
    if (hooks.reset_all_and_show_entries) hooks.reset_all_and_show_entries();
    return true;
}

} // namespace qb

#include "core/file_switch.h"

#include "core/file_io.h"
#include "core/journal_codec.h"
#include "core/save_file.h"
#include "core/text_helpers.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSet>
#include <QStringList>
#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace qb {
namespace {

using namespace journal_codec;

const QByteArray kStagingName = QByteArrayLiteral(".QB_Staging");
const QByteArray kRecordName = QByteArrayLiteral("switch.journal");
const QByteArray kMagic = QByteArrayLiteral("QBS1");
// Far above the record of any real set (a name is about 100 bytes): a larger one is no record of ours.
constexpr qint64 kMaxRecordBytes = qint64(64) << 20;
enum : quint8 { kReplace = 1, kRemove = 2 };

// The names of a record, each a span of the bytes they were read from (a record near its
// limit holds millions of short names: a string of its own for each took gigabytes). A name
// is the bytes it has on the disk, whatever they would decode to.
struct Record {
    struct Name {
        quint32 at = 0;
        quint16 size = 0;
        quint8 kind = kReplace;
    };
    QByteArray bytes;
    std::vector<Name> names;

    QByteArrayView bytes_of(const Name& n) const { return QByteArrayView(bytes).sliced(n.at, n.size); }
    QByteArray rel(size_t i) const { return bytes_of(names[i]).toByteArray(); }
};

QString error_of(int err) { return QString::fromLocal8Bit(std::strerror(err)); }

// What stands at a name in a folder, the name not followed through a link.
enum class Kind { none, folder, file, link, other };

Kind kind_in(const Folder& folder, QByteArrayView name) {
    const mode_t mode = folder.mode_of(name);
    if (mode == 0) return Kind::none;
    if (S_ISDIR(mode)) return Kind::folder;
    if (S_ISREG(mode)) return Kind::file;
    return S_ISLNK(mode) ? Kind::link : Kind::other;
}

QByteArray joined(QByteArrayView folder, QByteArrayView name) {
    if (folder.isEmpty()) return name.toByteArray();
    if (name.isEmpty()) return folder.toByteArray();
    return folder.toByteArray() + '/' + name.toByteArray();
}

// A name's folder below the root ("" for the root) and its own name, views of rel.
std::pair<QByteArrayView, QByteArrayView> split(QByteArrayView rel) {
    const qsizetype slash = rel.lastIndexOf('/');
    if (slash < 0) return {QByteArrayView(), rel};
    return {rel.first(slash), rel.sliced(slash + 1)};
}

// A file of the folder or of one of its direct sub-folders; never a hidden name, so never
// "." or "..", and never the staging folder.
bool valid_rel(QByteArrayView rel) {
    const qsizetype slash = rel.indexOf('/');
    const QByteArrayView first = slash < 0 ? rel : rel.first(slash);
    const QByteArrayView second = slash < 0 ? QByteArrayView() : rel.sliced(slash + 1);
    if (first.isEmpty() || first.front() == '.' || (slash >= 0 && (second.isEmpty() || second.front() == '.')))
        return false;
    return !second.contains('/') && !rel.contains('\0');
}

// The folders below a root that one operation works in, each opened name by name without
// following a link, and kept open for the operation.
class Tree {
public:
    explicit Tree(const Folder& root) : root_(root) {}
    // nullptr when rel ("" for the root) is no folder reached without a link.
    const Folder* folder(QByteArrayView rel, QString* why = nullptr) {
        if (rel.isEmpty()) return &root_;
        const QByteArray key = rel.toByteArray();
        if (auto it = open_.find(key); it != open_.end()) return &it->second;
        const auto [parent_rel, name] = split(rel);
        const Folder* parent = folder(parent_rel, why);
        if (!parent) return nullptr;
        Folder opened;
        QString open_why;
        if (!opened.open_in(*parent, name, open_why)) {
            if (why) *why = open_why;
            return nullptr;
        }
        return &open_.emplace(key, std::move(opened)).first->second;
    }
    QString shown_path_of(QByteArrayView rel) const { return root_.shown_path_of(rel); }

private:
    const Folder& root_;
    std::map<QByteArray, Folder> open_;
};

QString shown_path(const Tree& tree, QByteArrayView rel) {
    return path_in_message(QDir::toNativeSeparators(tree.shown_path_of(rel)));
}

QByteArray encode_record(const Record& record) {
    QByteArray body;
    put<quint32>(body, quint32(record.names.size()));
    for (const Record::Name& n : record.names) {
        put<quint8>(body, n.kind);
        put<quint16>(body, quint16(n.size));
        body += record.bytes_of(n);
    }
    return frame(kMagic, body);
}

// SipHash-1-3 under a key drawn once a run: names that a record chooses cannot be made to
// share a slot, which would make each look for a name given before one over all of them.
quint64 keyed_hash(QByteArrayView bytes) {
    static const std::array<quint64, 2> key = [] {
        std::array<quint64, 2> k{};
        QRandomGenerator::system()->fillRange(k.data(), k.size());
        return k;
    }();
    quint64 v0 = key[0] ^ 0x736f6d6570736575ull, v1 = key[1] ^ 0x646f72616e646f6dull;
    quint64 v2 = key[0] ^ 0x6c7967656e657261ull, v3 = key[1] ^ 0x7465646279746573ull;
    auto round = [&] {
        v0 += v1; v1 = std::rotl(v1, 13); v1 ^= v0; v0 = std::rotl(v0, 32);
        v2 += v3; v3 = std::rotl(v3, 16); v3 ^= v2;
        v0 += v3; v3 = std::rotl(v3, 21); v3 ^= v0;
        v2 += v1; v1 = std::rotl(v1, 17); v1 ^= v2; v2 = std::rotl(v2, 32);
    };
    const char* p = bytes.data();
    const qsizetype n = bytes.size();
    qsizetype at = 0;
    for (; at + 8 <= n; at += 8) {
        const quint64 m = qFromLittleEndian<quint64>(p + at);
        v3 ^= m;
        round();
        v0 ^= m;
    }
    quint64 last = quint64(n) << 56;
    for (qsizetype k = 0; at + k < n; ++k) last |= quint64(uchar(p[at + k])) << (8 * k);
    v3 ^= last;
    round();
    v0 ^= last;
    v2 ^= 0xff;
    round();
    round();
    round();
    return v0 ^ v1 ^ v2 ^ v3;
}

// The names of a record seen so far. A switch never names a file twice. Each slot keeps its
// name's hash beside it, so a look rarely leaves the table: a QSet of the names took four to
// eight times as long for a record of millions.
class NameSet {
public:
    explicit NameSet(const Record& record) : record_(record), slots_(1024) {}
    // false: the name of names[i] was there already.
    bool insert(size_t i) {
        if (4 * (count_ + 1) > 3 * slots_.size()) grow();
        const QByteArrayView name = record_.bytes_of(record_.names[i]);
        const auto hash = quint32(keyed_hash(name));
        const size_t mask = slots_.size() - 1;
        for (size_t at = hash & mask;; at = (at + 1) & mask) {
            Slot& s = slots_[at];
            if (s.name == 0) {
                s = {quint32(i + 1), hash};
                ++count_;
                return true;
            }
            // The hash tells most names apart without a look at their bytes.
            if (s.hash == hash && record_.bytes_of(record_.names[s.name - 1]) == name) return false;
        }
    }

private:
    struct Slot {
        quint32 name = 0;  // its place in names, plus 1; 0: free
        quint32 hash = 0;
    };
    void grow() {
        std::vector<Slot> old(slots_.size() * 2);
        old.swap(slots_);
        const size_t mask = slots_.size() - 1;
        for (const Slot& s : old) {
            if (s.name == 0) continue;
            size_t at = s.hash & mask;
            while (slots_[at].name != 0) at = (at + 1) & mask;
            slots_[at] = s;
        }
    }

    const Record& record_;
    std::vector<Slot> slots_;  // at most 2^25 of them: a record holds fewer than 2^24 names
    size_t count_ = 0;
};

// A name's bytes are looked at as they are on the disk: any bytes but '/' and NUL.
// gcc's bounds warning takes a record read empty for one read past the end, which the size
// check before each read rules out.
QT_WARNING_PUSH
QT_WARNING_DISABLE_GCC("-Warray-bounds")
bool decode_record(const QByteArray& bytes, Record& record) {
    // One block that fills the file: magic, length, body and the body's hash, read in place.
    const qsizetype head = kMagic.size() + 4;
    if (bytes.size() < head + 8 || !bytes.startsWith(kMagic)) return false;
    const qsizetype body_size = qFromLittleEndian<quint32>(bytes.constData() + kMagic.size());
    if (body_size != bytes.size() - head - 8) return false;
    if (hash_of(bytes.constData() + head, body_size) != qFromLittleEndian<quint64>(bytes.constData() + head + body_size))
        return false;
    if (body_size < 4) return false;
    record = Record{};
    record.bytes = bytes;
    const char* body = bytes.constData() + head;
    const quint32 n = qFromLittleEndian<quint32>(body);
    // Each name takes four bytes at least: the count asks for no more than the body holds.
    record.names.reserve(std::min<size_t>(n, size_t(body_size) / 4));
    NameSet seen(record);
    qsizetype at = 4;
    for (quint32 i = 0; i < n; ++i) {
        if (body_size - at < 3) return false;
        Record::Name name;
        name.kind = quint8(body[at]);
        name.size = qFromLittleEndian<quint16>(body + at + 1);
        at += 3;
        if (body_size - at < qsizetype(name.size)) return false;
        name.at = quint32(head + at);
        at += name.size;
        if ((name.kind != kReplace && name.kind != kRemove) || !valid_rel(record.bytes_of(name))) return false;
        record.names.push_back(name);
        if (!seen.insert(record.names.size() - 1)) return false;
    }
    return at == body_size;
}
QT_WARNING_POP

// The record as it is in the staging folder; false when there is none or it is not whole.
// A link is no record of ours, and a pipe would never end.
bool read_record(const Folder& root, Record& record) {
    QFile f;
    QString why;
    if (!open_file_below(f, root, kStagingName + '/' + kRecordName, why) || f.size() > kMaxRecordBytes) return false;
    const QByteArray bytes = f.readAll();
    return f.error() == QFileDevice::NoError && decode_record(bytes, record);
}

// A link in a folder's place is no folder: nothing is written through it.
bool make_folder(Tree& tree, QByteArrayView rel, QString& why) {
    const auto [parent_rel, name] = split(rel);
    QString open_why;
    const Folder* parent = tree.folder(parent_rel, &open_why);
    int err = ENOTDIR;
    if (parent) {
        if (::mkdirat(parent->fd(), name.toByteArray().constData(), 0777) == 0 || errno == EEXIST) {
            if (tree.folder(rel)) return true;
        } else {
            err = errno;
        }
    }
    why = error_of(err) + QStringLiteral(" (") + shown_path(tree, rel) + u')';
    return false;
}

bool sync_folders(Tree& tree, QByteArrayView base, const QSet<QByteArray>& subs, QString& why) {
    for (QByteArrayView rel : subs) {
        const QByteArray sub = joined(base, rel);
        const Folder* f = tree.folder(sub, &why);
        if (!f) return false;
        if (!sync_folder_at(f->fd(), f->path())) {
            why = last_file_error();
            return false;
        }
    }
    const Folder* f = tree.folder(base, &why);
    if (!f) return false;
    if (sync_folder_at(f->fd(), f->path())) return true;
    why = last_file_error();
    return false;
}

// What stands in a folder and in its direct sub-folders, as apply() asks for it. Each folder is
// listed once, and a name that its listing does not hold stands nowhere: a record of millions
// of names that stand nowhere is settled without a look at the disk for each (two for each
// name held a start for a minute). A name the listing holds is looked at on the disk as it
// stands now; a folder that cannot be listed has every name looked at. What a switch does to
// one name neither makes a folder nor a name that another name of the record looks for.
class Standing {
public:
    Standing(Tree& tree, const QByteArray& base) : tree_(tree), base_(base) {
        if (const Folder* f = tree_.folder(base_)) top_.list(*f);
        subs_.resize(top_.names.size());
    }

    bool is_folder(QByteArrayView sub) {
        if (Sub* s = sub_of(sub)) return s->folder;
        return top_.read ? false : folder_of(sub) != nullptr;
    }
    // True the first time a sub-folder is told, and whenever it is not kept in mind.
    bool first_use(QByteArrayView sub) {
        Sub* s = sub_of(sub);
        if (!s) return true;
        const bool first = !s->used;
        s->used = true;
        return first;
    }
    // What stands at name in sub ("" for the folder itself), sub a folder.
    Kind kind(QByteArrayView sub, QByteArrayView name) {
        if (sub.isEmpty()) {
            if (top_.read && top_.find(name) < 0) return Kind::none;
        } else if (Sub* s = sub_of(sub)) {
            if (!s->listed) {
                if (const Folder* f = folder_of(sub)) s->names.list(*f);
                s->listed = true;
            }
            if (s->names.read && s->names.find(name) < 0) return Kind::none;
        }
        const Folder* f = folder_of(sub);
        return f ? kind_in(*f, name) : Kind::none;
    }
    // The folder of sub ("" for the folder itself); nullptr when it is none.
    const Folder* folder_of(QByteArrayView sub) { return tree_.folder(joined(base_, sub)); }

private:
    struct Listing {
        bool read = false;
        std::vector<QByteArray> names;  // sorted
        void list(const Folder& folder) {
            std::vector<FolderEntry> entries;
            QString why;
            read = list_folder_entries(folder, entries, why);
            if (!read) return;
            names.reserve(entries.size());
            for (FolderEntry& e : entries) names.push_back(std::move(e.name));
            std::sort(names.begin(), names.end(),
                      [](const QByteArray& a, const QByteArray& b) { return QByteArrayView(a) < QByteArrayView(b); });
        }
        // The place of name in the listing, -1 when it is not there.
        qsizetype find(QByteArrayView name) const {
            const auto it = std::lower_bound(names.begin(), names.end(), name,
                                             [](const QByteArray& a, QByteArrayView b) { return QByteArrayView(a) < b; });
            return it != names.end() && QByteArrayView(*it) == name ? qsizetype(it - names.begin()) : -1;
        }
    };
    struct Sub {
        bool known = false;
        bool folder = false;
        bool used = false;
        bool listed = false;
        Listing names;
    };

    // Kept in mind: the sub-folders the listing holds, so no more than stand on the disk.
    // nullptr for a name the listing does not hold, or when there is no listing.
    Sub* sub_of(QByteArrayView sub) {
        const qsizetype at = top_.read ? top_.find(sub) : -1;
        if (at < 0) return nullptr;
        Sub& s = subs_[size_t(at)];
        if (!s.known) {
            s.known = true;
            s.folder = folder_of(sub) != nullptr;
        }
        return &s;
    }

    Tree& tree_;
    QByteArray base_;
    Listing top_;
    std::vector<Sub> subs_;
};

// The names a settle keeps: the first ones the record names, and a count of the rest.
struct Kept {
    QStringList& names;
    qsizetype& more;
    void add(const Record& record, size_t i) {
        if (names.size() < FileSwitch::kMostKeptNames) names << shown_name(record.bytes_of(record.names[i]));
        else ++more;
    }
};

// The staged files take their places; one already in place (its staged copy gone) is left,
// unless first: before any rename of the switch a staged copy gone is one taken away. A name
// that cannot take its staged file is kept as it is: a folder stands there, its sub-folder
// is no folder, or the staging holds no plain file for it (a link is never renamed into
// place). false: a file could not be switched (why); the set may be mixed.
bool apply(const Folder& root, const Record& record, bool first, Kept kept, QString& why) {
    Tree tree(root);
    Standing in_folder(tree, QByteArray()), in_staging(tree, kStagingName);
    QSet<QByteArray> subs;
    for (size_t i = 0; i < record.names.size(); ++i) {
        const Record::Name& n = record.names[i];
        const QByteArrayView bytes = record.bytes_of(n);
        const auto [sub, name] = split(bytes);
        if (!sub.isEmpty()) {
            if (!in_folder.is_folder(sub)) {
                kept.add(record, i);
                continue;
            }
            if (in_folder.first_use(sub)) subs.insert(sub.toByteArray());
        }
        const Kind stands = in_folder.kind(sub, name);
        if (stands == Kind::folder) {
            kept.add(record, i);
            continue;
        }
        bool ok = true;
        if (n.kind == kRemove) {
            if (stands != Kind::none) {
                const Folder* folder = in_folder.folder_of(sub);
                ok = folder && remove_file_at(folder->fd(), name.toByteArray(), folder->path_of(name));
            }
        } else {
            const bool staged_sub = sub.isEmpty() || in_staging.is_folder(sub);
            const Kind staged = staged_sub ? in_staging.kind(sub, name) : Kind::other;
            const Folder* from = staged == Kind::file ? in_staging.folder_of(sub) : nullptr;
            const Folder* to = from ? in_folder.folder_of(sub) : nullptr;
            if (from && to) {
                const QByteArray own = name.toByteArray();
                ok = rename_file_at(from->fd(), own, to->fd(), own, from->path_of(name));
            } else if (first || staged != Kind::none || stands == Kind::none) {
                kept.add(record, i);
            }
        }
        if (!ok) {
            why = last_file_error();
            return false;
        }
    }
    return sync_folders(tree, QByteArray(), subs, why);
}

// name in parent and, for a folder, all below it; a link goes as a link, what it names stays.
bool remove_tree(const Folder& parent, const QByteArray& name, QString& why) {
    const Kind kind = kind_in(parent, name);
    if (kind == Kind::none) return true;
    if (kind != Kind::folder) {
        if (remove_file_at(parent.fd(), name, parent.path_of(name))) return true;
        why = last_file_error();
        return false;
    }
    Folder folder;
    std::vector<FolderEntry> entries;
    if (!folder.open_in(parent, name, why) || !list_folder_entries(folder, entries, why)) return false;
    bool ok = true;
    for (const FolderEntry& e : entries) ok = remove_tree(folder, e.name, why) && ok;
    if (!ok) return false;
    if (::unlinkat(parent.fd(), name.constData(), AT_REMOVEDIR) == 0) return true;
    why = error_of(errno);
    return false;
}

// Everything of the staging folder goes, the record first: files staged without a whole
// record are never finished. A link in its place goes as a link; anything else that is no
// folder stays (it is not ours). had_any: something of a switch was there. false: something
// is left (why); an empty folder that cannot be removed is no trouble.
bool clear_staging_folder(const Folder& root, bool& had_any, QString& why) {
    had_any = false;
    const Kind kind = kind_in(root, kStagingName);
    if (kind == Kind::none) return true;
    if (kind == Kind::link) {
        if (remove_file_at(root.fd(), kStagingName, root.path_of(kStagingName))) return true;
        why = last_file_error();
        return false;
    }
    Folder staging;
    if (kind != Kind::folder || !staging.open_in(root, kStagingName, why)) {
        why = error_of(ENOTDIR);
        return false;
    }
    if (kind_in(staging, kRecordName) != Kind::none) {
        had_any = true;
        if (!remove_tree(staging, kRecordName, why)) return false;
        if (!sync_folder_at(staging.fd(), staging.path())) {
            why = last_file_error();
            return false;
        }
    }
    std::vector<FolderEntry> entries;
    if (!list_folder_entries(staging, entries, why)) return false;
    bool ok = true;
    for (const FolderEntry& e : entries) {
        had_any = true;
        ok = remove_tree(staging, e.name, why) && ok;
    }
    if (!ok) return false;
    if (::unlinkat(root.fd(), kStagingName.constData(), AT_REMOVEDIR) == 0 || !had_any) return true;
    why = error_of(errno);
    return false;
}

// Copies from's file rel to the staging, every byte through the file layer, synced. A new file
// of its own: never one that stands there already, nor the file a link names. read_failed:
// the failure was from's (it could not be opened or read); not_regular: it was no regular file.
bool copy_synced(Tree& tree, const Folder& from, const QByteArray& rel, QString& why, bool& read_failed,
                 bool& not_regular_file) {
    read_failed = true;
    QFile in;
    if (!open_file_below(in, from, rel, why, &not_regular_file)) return false;
    read_failed = false;
    const auto [sub_view, name_view] = split(rel);
    const QByteArray sub = sub_view.toByteArray(), name = name_view.toByteArray();
    const Folder* staged = tree.folder(joined(kStagingName, sub), &why);
    const Folder* target = tree.folder(sub, &why);
    if (!staged || !target) return false;
    FileAt out(staged->path_of(name));
    if (!out.create(staged->fd(), name)) {
        why = last_file_error();
        return false;
    }
    if (const mode_t mode = target->mode_of(name); S_ISREG(mode)) ::fchmod(out.handle(), mode & 07777);
    if (copy_file_data(in, out, why)) return true;
    read_failed = in.error() != QFileDevice::NoError;
    return false;
}

} // namespace

QString FileSwitch::staging_folder(const QString& folder) { return folder + u'/' + QString::fromLatin1(kStagingName); }

FileSwitch::FileSwitch(const Folder& folder) : folder_(folder) {}

FileSwitch::~FileSwitch() {
    QString why;
    if (staged_ && !made_) clear_staging(why);
}

void FileSwitch::copy_in(const QByteArray& rel, const Folder& from, int tag, bool may_leave_out) {
    changes_.push_back({rel, &from, tag, may_leave_out});
}

void FileSwitch::remove(const QByteArray& rel, int tag) { changes_.push_back({rel, nullptr, tag}); }

bool FileSwitch::clear_staging(QString& why) {
    bool had_any = false;
    return clear_staging_folder(folder_, had_any, why);
}

bool FileSwitch::stage(QString& why, int& failed_tag) {
    failed_tag = 0;
    not_copied_.clear();
    unreadable_.clear();
    auto failed = [&](const Change& c, const QString& text) {
        why = text;
        failed_tag = c.tag;
        QString clear_why;
        clear_staging(clear_why);
        return false;
    };
    if (!folder_.is_open()) {
        why = error_of(EBADF);
        return false;
    }
    // A switch cut short is settled before a new one starts, and its staging is gone.
    Settlement earlier;
    if (!settle(folder_, earlier, why)) return false;
    if (!earlier.not_cleared.isEmpty()) {
        why = earlier.not_cleared + QStringLiteral(" (") +
              path_in_message(QDir::toNativeSeparators(staging_folder(folder_.path()))) + u')';
        return false;
    }
    Tree tree(folder_);
    if (!make_folder(tree, kStagingName, why)) return false;
    QSet<QByteArray> subs;
    for (Change& c : changes_) {
        c.left_out = false;
        if (!valid_rel(c.rel)) return failed(c, error_of(EINVAL));
        const auto [sub_view, name_view] = split(c.rel);
        const QByteArray sub = sub_view.toByteArray(), name = name_view.toByteArray();
        QString folder_why;
        if (!sub.isEmpty() && !subs.contains(sub)) {
            if (!make_folder(tree, sub, folder_why) || !make_folder(tree, joined(kStagingName, sub), folder_why))
                return failed(c, folder_why);
            subs.insert(sub);
        }
        // A folder in a file's place cannot be renamed over: found now, not half way through the switch.
        const Folder* target = tree.folder(sub, &folder_why);
        if (!target) return failed(c, folder_why);
        if (kind_in(*target, name) == Kind::folder) return failed(c, error_of(EISDIR));
        if (!c.from) continue;
        QString copy_why;
        bool read_failed = false, not_regular_file = false;
        if (copy_synced(tree, *c.from, c.rel, copy_why, read_failed, not_regular_file)) continue;
        if (!c.may_leave_out || !read_failed) {
            if (read_failed) unreadable_ = c.rel;
            return failed(c, copy_why);
        }
        // What a part-way read left staged is no copy of the file.
        if (const Folder* staged = tree.folder(joined(kStagingName, sub));
            staged && !remove_file_at(staged->fd(), name, staged->path_of(name)))
            return failed(c, last_file_error());
        c.left_out = true;
        not_copied_.push_back({c.rel, copy_why, not_regular_file});
    }
    QString sync_why;
    if (!sync_folders(tree, kStagingName, subs, sync_why) || !sync_folders(tree, QByteArray(), subs, sync_why)) {
        why = sync_why;
        clear_staging(sync_why);
        return false;
    }
    staged_ = true;
    return true;
}

bool FileSwitch::make(bool keep_record, bool& committed, QString& why) {
    committed = false;
    if (!staged_) {
        why = error_of(EINVAL);
        return false;
    }
    Record entries;
    for (const Change& c : changes_) {
        if (c.left_out) continue;
        entries.names.push_back({quint32(entries.bytes.size()), quint16(c.rel.size()), c.from ? kReplace : kRemove});
        entries.bytes += c.rel;
    }
    const QByteArray record = encode_record(entries);
    Folder staging;
    bool ok = staging.open_in(folder_, kStagingName, why);
    FileAt f(staging.path_of(kRecordName));
    if (ok && !f.create(staging.fd(), kRecordName)) {
        ok = false;
        why = last_file_error();
    }
    if (ok) {
        ok = write_at(f, 0, record) && sync_file(f);
        f.close();
        ok = ok && sync_folder_at(staging.fd(), staging.path());
        if (!ok) why = last_file_error();
    }
    if (!ok) {
        // The record is the commit point: a whole one that cannot be taken away stands.
        Record on_disk;
        const bool gone = staging.is_open() && remove_file_at(staging.fd(), kRecordName, f.fileName()) &&
                          sync_folder_at(staging.fd(), staging.path());
        if (gone || !read_record(folder_, on_disk)) {
            QString clear_why;
            clear_staging(clear_why);
            return false;
        }
    }
    committed = made_ = true;
    QStringList kept;
    qsizetype more = 0;
    if (!apply(folder_, entries, true, {kept, more}, why)) return false;
    if (!kept.isEmpty()) {
        // Only a change made to the folders since stage() keeps a name; the record stays for a settle.
        why = paths_in_message(kept, more) + QStringLiteral(" could not be replaced");
        return false;
    }
    return keep_record || close(why);
}

bool FileSwitch::close(QString& why) { return clear_staging(why); }

bool FileSwitch::settle(const Folder& folder, Settlement& done, QString& why) {
    done = Settlement{};
    const Kind kind = kind_in(folder, kStagingName);
    if (kind == Kind::none) return true;
    Record entries;
    if (kind == Kind::folder && read_record(folder, entries)) {
        if (!apply(folder, entries, false, {done.kept, done.kept_more}, why)) return false;
        done.what = Settled::finished;
    }
    bool had_any = false;
    QString clear_why;
    if (!clear_staging_folder(folder, had_any, clear_why)) done.not_cleared = clear_why;
    if (had_any && done.what == Settled::nothing) done.what = Settled::undone;
    return true;
}

bool FileSwitch::settle(const QString& folder, Settlement& done, QString& why) {
    done = Settlement{};
    Folder opened;
    QString open_why;
    return !opened.open(folder, true, open_why) || settle(opened, done, why);
}

} // namespace qb

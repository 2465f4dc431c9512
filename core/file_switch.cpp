#include "core/file_switch.h"

#include "core/file_io.h"
#include "core/folder_entries.h"
#include "core/journal_codec.h"
#include "core/save_file.h"
#include "core/text_helpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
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
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace qb {
namespace {

using namespace journal_codec;

const QString kStagingName = QStringLiteral(".QB_Staging");
const QString kRecordName = QStringLiteral("switch.journal");
const QByteArray kMagic = QByteArrayLiteral("QBS1");
// Far above the record of any real set (a name is about 100 bytes): a larger one is no record of ours.
constexpr qint64 kMaxRecordBytes = qint64(64) << 20;
enum : quint8 { kReplace = 1, kRemove = 2 };

// The names of a record, each a span of the UTF-8 bytes they were read from (a record near
// its limit holds millions of short names: a string of its own for each took gigabytes).
struct Record {
    struct Name {
        quint32 at = 0;
        quint16 size = 0;
        quint8 kind = kReplace;
    };
    QByteArray bytes;
    std::vector<Name> names;
    // The names as the switch was given them, for the record it writes; a record read back has
    // none, and its names are its bytes decoded.
    QStringList given;

    QByteArrayView bytes_of(const Name& n) const { return QByteArrayView(bytes).sliced(n.at, n.size); }
    QString rel(size_t i) const {
        return given.isEmpty() ? QString::fromUtf8(bytes_of(names[i])) : given[qsizetype(i)];
    }
};

QString error_of(int err) { return QString::fromLocal8Bit(std::strerror(err)); }

// What stands at a path, the last name not followed through a link.
enum class Kind { none, folder, file, link, other };

Kind kind_of(const QString& path) {
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return Kind::none;
    if (S_ISDIR(st.st_mode)) return Kind::folder;
    if (S_ISREG(st.st_mode)) return Kind::file;
    return S_ISLNK(st.st_mode) ? Kind::link : Kind::other;
}

bool is_folder(const QString& path) { return kind_of(path) == Kind::folder; }

// A file of the folder or of one of its direct sub-folders; never a hidden name, so never
// "." or "..", and never the staging folder.
bool valid_rel(const QString& rel) {
    const QStringList parts = rel.split(u'/');
    if (parts.size() > 2) return false;
    for (const QString& p : parts)
        if (p.isEmpty() || p.startsWith(u'.') || p.contains(QChar(0))) return false;
    return true;
}

QString sub_folder_of(const QString& rel) { return rel.contains(u'/') ? rel.section(u'/', 0, 0) : QString(); }

// valid_rel for the bytes of a name that are the UTF-8 of its text: '/', '.' and NUL are the
// same bytes either way.
bool valid_rel_bytes(QByteArrayView rel) {
    const qsizetype slash = rel.indexOf('/');
    const QByteArrayView first = slash < 0 ? rel : rel.first(slash);
    const QByteArrayView second = slash < 0 ? QByteArrayView() : rel.sliced(slash + 1);
    if (first.isEmpty() || first.front() == '.' || (slash >= 0 && (second.isEmpty() || second.front() == '.')))
        return false;
    return !second.contains('/') && !rel.contains('\0');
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

// A name's bytes are looked at as they are on the disk, so they must be the UTF-8 of the name
// the switch was given: bytes that decode otherwise, or lose a leading byte order mark in
// decoding, were never written by one.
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
        const QByteArrayView text = record.bytes_of(name);
        if ((name.kind != kReplace && name.kind != kRemove) || !text.isValidUtf8() || text.startsWith("\xEF\xBB\xBF") ||
            !valid_rel_bytes(text))
            return false;
        record.names.push_back(name);
        if (!seen.insert(record.names.size() - 1)) return false;
    }
    return at == body_size;
}

// The record as it is on disk; false when there is none or it is not whole.
bool read_record(const QString& path, Record& record) {
    // A link is no record of ours, and a pipe would never end.
    if (kind_of(path) != Kind::file) return false;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || f.size() > kMaxRecordBytes) return false;
    const QByteArray bytes = f.readAll();
    return f.error() == QFileDevice::NoError && decode_record(bytes, record);
}

// A link in a folder's place is no folder: nothing is written through it.
bool make_folder(const QString& path, QString& why) {
    if (::mkdir(QFile::encodeName(path).constData(), 0777) == 0 || (errno == EEXIST && is_folder(path))) return true;
    why = error_of(errno == EEXIST ? ENOTDIR : errno) + QStringLiteral(" (") + path_in_message(QDir::toNativeSeparators(path)) + u')';
    return false;
}

// from's file rel to dest, every byte through the file layer, synced.
bool copy_synced(const QString& from, const QString& rel, const QString& dest, const QString& target, QString& why) {
    QFile in;
    if (!open_file_below(in, from, true, rel, why)) return false;
    // A new file of its own: never one that stands there already, nor the file a link names.
    QFile out(dest);
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered)) {
        why = out.errorString();
        return false;
    }
    if (QFileInfo::exists(target)) out.setPermissions(QFile::permissions(target));
    return copy_file_data(in, out, why);
}

bool sync_folders(const QString& root, const QSet<QString>& subs, QString& why) {
    for (const QString& sub : subs)
        if (!sync_folder(root + u'/' + sub)) {
            why = last_file_error();
            return false;
        }
    if (sync_folder(root)) return true;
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
    explicit Standing(const QString& root) : root_(QFile::encodeName(root)) {
        top_.list(root_);
        subs_.resize(top_.names.size());
    }

    bool is_folder(QByteArrayView sub) {
        if (Sub* s = sub_of(sub)) return s->folder;
        return top_.read ? false : kind_at(path_of(sub)) == Kind::folder;
    }
    // True the first time a sub-folder is told, and whenever it is not kept in mind.
    bool first_use(QByteArrayView sub) {
        Sub* s = sub_of(sub);
        if (!s) return true;
        const bool first = !s->used;
        s->used = true;
        return first;
    }
    // What stands at rel, its sub-folder (if any) a folder.
    Kind kind(QByteArrayView sub, QByteArrayView name, QByteArrayView rel) {
        if (sub.isEmpty()) {
            if (top_.read && top_.find(name) < 0) return Kind::none;
        } else if (Sub* s = sub_of(sub)) {
            if (!s->listed) {
                s->names.list(path_of(sub));
                s->listed = true;
            }
            if (s->names.read && s->names.find(name) < 0) return Kind::none;
        }
        return kind_at(path_of(rel));
    }

private:
    struct Listing {
        bool read = false;
        std::vector<QByteArray> names;  // sorted
        void list(const QByteArray& folder) {
            const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            DIR* dir = fd < 0 ? nullptr : ::fdopendir(fd);
            if (!dir) {
                if (fd >= 0) ::close(fd);
                return;
            }
            for (;;) {
                errno = 0;
                const dirent* e = ::readdir(dir);
                if (!e) break;
                names.emplace_back(e->d_name);
            }
            read = errno == 0;
            ::closedir(dir);
            if (!read) names.clear();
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

    static Kind kind_at(const QByteArray& path) {
        struct stat st {};
        if (::lstat(path.constData(), &st) != 0) return Kind::none;
        if (S_ISDIR(st.st_mode)) return Kind::folder;
        if (S_ISREG(st.st_mode)) return Kind::file;
        return S_ISLNK(st.st_mode) ? Kind::link : Kind::other;
    }
    QByteArray path_of(QByteArrayView rel) const {
        QByteArray path;
        path.reserve(root_.size() + 1 + rel.size());
        path += root_;
        path += '/';
        path += rel;
        return path;
    }
    // Kept in mind: the sub-folders the listing holds, so no more than stand on the disk.
    // nullptr for a name the listing does not hold, or when there is no listing.
    Sub* sub_of(QByteArrayView sub) {
        const qsizetype at = top_.read ? top_.find(sub) : -1;
        if (at < 0) return nullptr;
        Sub& s = subs_[size_t(at)];
        if (!s.known) {
            s.known = true;
            s.folder = kind_at(path_of(sub)) == Kind::folder;
        }
        return &s;
    }

    QByteArray root_;
    Listing top_;
    std::vector<Sub> subs_;
};

// The names a settle keeps: the first ones the record names, and a count of the rest.
struct Kept {
    QStringList& names;
    qsizetype& more;
    void add(const Record& record, size_t i) {
        if (names.size() < FileSwitch::kMostKeptNames) names << record.rel(i);
        else ++more;
    }
};

// The staged files take their places; one already in place (its staged copy gone) is left,
// unless first: before any rename of the switch a staged copy gone is one taken away. A name
// that cannot take its staged file is kept as it is: a folder stands there, its sub-folder
// is no folder, or the staging holds no plain file for it (a link is never renamed into
// place). false: a file could not be switched (why); the set may be mixed.
bool apply(const QString& folder, const QString& staging, const Record& record, bool first, Kept kept, QString& why) {
    Standing in_folder(folder), in_staging(staging);
    QSet<QString> subs;
    for (size_t i = 0; i < record.names.size(); ++i) {
        const Record::Name& n = record.names[i];
        const QByteArrayView bytes = record.bytes_of(n);
        const qsizetype slash = bytes.indexOf('/');
        const QByteArrayView sub = slash < 0 ? QByteArrayView() : bytes.first(slash);
        const QByteArrayView name = slash < 0 ? bytes : bytes.sliced(slash + 1);
        if (!sub.isEmpty()) {
            if (!in_folder.is_folder(sub)) {
                kept.add(record, i);
                continue;
            }
            if (in_folder.first_use(sub)) subs.insert(QString::fromUtf8(sub));
        }
        const Kind stands = in_folder.kind(sub, name, bytes);
        if (stands == Kind::folder) {
            kept.add(record, i);
            continue;
        }
        bool ok = true;
        if (n.kind == kRemove) {
            ok = stands == Kind::none || remove_file(folder + u'/' + record.rel(i));
        } else {
            const bool staged_sub = sub.isEmpty() || in_staging.is_folder(sub);
            const Kind staged = staged_sub ? in_staging.kind(sub, name, bytes) : Kind::other;
            if (staged == Kind::file)
                ok = rename_file(staging + u'/' + record.rel(i), folder + u'/' + record.rel(i));
            else if (first || staged != Kind::none || stands == Kind::none)
                kept.add(record, i);
        }
        if (!ok) {
            why = last_file_error();
            return false;
        }
    }
    return sync_folders(folder, subs, why);
}

// The names in a folder, opened without following a link in its place.
bool names_in(const QString& folder, QStringList& names, QString& why) {
    std::vector<FolderEntry> entries;
    if (!list_folder_entries(folder, false, entries, why)) return false;
    for (FolderEntry& e : entries) names << std::move(e.name);
    return true;
}

// path and, for a folder, all below it; a link goes as a link, what it names stays.
bool remove_tree(const QString& path, QString& why) {
    const Kind kind = kind_of(path);
    if (kind == Kind::none) return true;
    if (kind != Kind::folder) {
        if (remove_file(path)) return true;
        why = last_file_error();
        return false;
    }
    QStringList names;
    if (!names_in(path, names, why)) return false;
    bool ok = true;
    for (const QString& name : std::as_const(names)) ok = remove_tree(path + u'/' + name, why) && ok;
    if (!ok) return false;
    if (::rmdir(QFile::encodeName(path).constData()) == 0) return true;
    why = error_of(errno);
    return false;
}

// Everything of the staging folder goes, the record first: files staged without a whole
// record are never finished. A link in its place goes as a link; anything else that is no
// folder stays (it is not ours). had_any: something of a switch was there. false: something
// is left (why); an empty folder that cannot be removed is no trouble.
bool clear_staging_folder(const QString& staging, bool& had_any, QString& why) {
    had_any = false;
    const Kind kind = kind_of(staging);
    if (kind == Kind::none) return true;
    if (kind == Kind::link) {
        if (remove_file(staging)) return true;
        why = last_file_error();
        return false;
    }
    if (kind != Kind::folder) {
        why = error_of(ENOTDIR);
        return false;
    }
    const QString record = staging + u'/' + kRecordName;
    if (kind_of(record) != Kind::none) {
        had_any = true;
        if (!remove_tree(record, why)) return false;
        if (!sync_folder(staging)) {
            why = last_file_error();
            return false;
        }
    }
    QStringList names;
    if (!names_in(staging, names, why)) return false;
    bool ok = true;
    for (const QString& name : std::as_const(names)) {
        had_any = true;
        ok = remove_tree(staging + u'/' + name, why) && ok;
    }
    if (!ok) return false;
    if (::rmdir(QFile::encodeName(staging).constData()) == 0 || !had_any) return true;
    why = error_of(errno);
    return false;
}

} // namespace

QString FileSwitch::staging_folder(const QString& folder) { return folder + u'/' + kStagingName; }

FileSwitch::FileSwitch(const QString& folder) : folder_(folder), staging_(staging_folder(folder)) {}

FileSwitch::~FileSwitch() {
    QString why;
    if (staged_ && !made_) clear_staging(why);
}

void FileSwitch::copy_in(const QString& rel, const QString& from, int tag) { changes_.push_back({rel, from, tag}); }

void FileSwitch::remove(const QString& rel, int tag) { changes_.push_back({rel, QString(), tag}); }

bool FileSwitch::clear_staging(QString& why) {
    bool had_any = false;
    return clear_staging_folder(staging_, had_any, why);
}

bool FileSwitch::stage(QString& why, int& failed_tag) {
    failed_tag = 0;
    auto failed = [&](const Change& c, const QString& text) {
        why = text;
        failed_tag = c.tag;
        QString clear_why;
        clear_staging(clear_why);
        return false;
    };
    // A switch cut short is settled before a new one starts, and its staging is gone.
    Settlement earlier;
    if (!settle(folder_, earlier, why)) return false;
    if (!earlier.not_cleared.isEmpty()) {
        why = earlier.not_cleared + QStringLiteral(" (") + path_in_message(QDir::toNativeSeparators(staging_)) + u')';
        return false;
    }
    if (!make_folder(staging_, why)) return false;
    QSet<QString> subs;
    for (const Change& c : changes_) {
        if (!valid_rel(c.rel)) return failed(c, error_of(EINVAL));
        const QString target = folder_ + u'/' + c.rel;
        // A folder in a file's place cannot be renamed over: found now, not half way through the switch.
        if (is_folder(target)) return failed(c, error_of(EISDIR));
        const QString sub = sub_folder_of(c.rel);
        QString folder_why;
        if (!sub.isEmpty() && !subs.contains(sub)) {
            if (!make_folder(folder_ + u'/' + sub, folder_why) || !make_folder(staging_ + u'/' + sub, folder_why))
                return failed(c, folder_why);
            subs.insert(sub);
        }
        QString copy_why;
        if (!c.from.isEmpty() && !copy_synced(c.from, c.rel, staging_ + u'/' + c.rel, target, copy_why))
            return failed(c, copy_why);
    }
    QString sync_why;
    if (!sync_folders(staging_, subs, sync_why) || !sync_folders(folder_, subs, sync_why)) {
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
        const QByteArray name = c.rel.toUtf8();
        entries.names.push_back({quint32(entries.bytes.size()), quint16(name.size()), c.from.isEmpty() ? kRemove : kReplace});
        entries.bytes += name;
        entries.given << c.rel;
    }
    const QByteArray record = encode_record(entries);
    const QString path = staging_ + u'/' + kRecordName;
    QFile f(path);
    bool ok = f.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered);
    if (!ok) why = f.errorString();
    if (ok) {
        ok = write_at(f, 0, record) && sync_file(f);
        f.close();
        ok = ok && sync_folder(staging_);
        if (!ok) why = last_file_error();
    }
    if (!ok) {
        // The record is the commit point: a whole one that cannot be taken away stands.
        Record on_disk;
        const bool gone = remove_file(path) && sync_folder(staging_);
        if (gone || !read_record(path, on_disk)) {
            QString clear_why;
            clear_staging(clear_why);
            return false;
        }
    }
    committed = made_ = true;
    QStringList kept;
    qsizetype more = 0;
    if (!apply(folder_, staging_, entries, true, {kept, more}, why)) return false;
    if (!kept.isEmpty()) {
        // Only a change made to the folders since stage() keeps a name; the record stays for a settle.
        why = paths_in_message(kept, more) + QStringLiteral(" could not be replaced");
        return false;
    }
    return keep_record || close(why);
}

bool FileSwitch::close(QString& why) { return clear_staging(why); }

bool FileSwitch::settle(const QString& folder, Settlement& done, QString& why) {
    done = Settlement{};
    const QString staging = staging_folder(folder);
    const Kind kind = kind_of(staging);
    if (kind == Kind::none) return true;
    Record entries;
    if (kind == Kind::folder && read_record(staging + u'/' + kRecordName, entries)) {
        if (!apply(folder, staging, entries, false, {done.kept, done.kept_more}, why)) return false;
        done.what = Settled::finished;
    }
    bool had_any = false;
    QString clear_why;
    if (!clear_staging_folder(staging, had_any, clear_why)) done.not_cleared = clear_why;
    if (had_any && done.what == Settled::nothing) done.what = Settled::undone;
    return true;
}

} // namespace qb

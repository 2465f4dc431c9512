/*
 * Stores long texts in a file of fixed-size records, splitting each text into a chain of chunks
 * linked by the next-record field. set_next_vardata_index must run first: it derives the next free
 * record number from the file size, and both write_vardata and read_vardata check their index
 * against it. write_vardata either appends a new chain at the end or rewrites an existing chain in
 * place, reusing its records, extending it past the file end and freeing what is left over.
 * read_vardata walks a chain and joins its chunks. Every walk stops on a broken or looping link
 * and after kMaxRounds records.
 */
#include "core/core.h"
#include "core/record_file.h"
#include "core/record_io.h"

#include <QSet>

namespace qb {
namespace {

// One round more than the longest chain a write makes, so any walk of a damaged chain still ends.
constexpr int kMaxRounds = kVarDataMaxChain + 1;

// One record as held in memory. encode and decode fix its byte layout: Inuse as 16 bits at offset
// 0, the format byte at 2, the owner at 3, the next record at 7, and kVarDataChunk characters of
// text from 11.
struct VarRec {
    Flag Inuse = 0;
    uint8_t format_byte = 0;
    int32_t index_to_owner = 0;
    // Record number of the chain's next chunk; 0 ends the chain.
    int32_t Index_to_next = 0;
    QString data;  // untrimmed
};

QByteArray encode(const VarRec& r) {
    RecordWriter w(kVarDataRecordSize);
    w.i16(0, r.Inuse);
    w.u8(2, r.format_byte);
    w.i32(3, r.index_to_owner);
    w.i32(7, r.Index_to_next);
    w.text(11, kVarDataChunk, r.data);
    return w.bytes();
}

// The braced initialiser follows the field order of VarRec, so each read lands in the field of the
// same offset.
VarRec decode(const QByteArray& b) {
    RecordReader r(b);
    return {r.i16(0), r.u8(2), r.i32(3), r.i32(7), r.raw_text(11, kVarDataChunk)};
}

} // namespace

bool Core::open_vardata(QFile& file) {
    file.setFileName(data_path(vardata_filename));
    return open_file(file, QIODevice::ReadWrite | QIODevice::Unbuffered);
}

bool Core::open_vardata_for_reading(QFile& file) {
    file.setFileName(data_path(vardata_filename));
    return open_file(file, QIODevice::ReadOnly);
}

// Derives the next free record number from the file size: a file of 10 whole records gives 11. The
// value 0 marks an unusable store, so every later write_vardata or read_vardata index check fails.
void Core::set_next_vardata_index() {
    QFile f;
    const bool opened = open_for_loading(f, vardata_filename);
    qint64 size = 0;
    if (!opened && !f.exists() && folder_unwritable_reported) {
        next_vardata_index = 1;  // an empty store that cannot be created; the user was told
        return;
    }
    if (!opened || !file_size(f, size)) {
        show_message(msg_error, QStringLiteral("Unable to Open VarData Data File: ") + message_path(vardata_filename));
        next_vardata_index = 0;
        return;
    }
    next_vardata_index = int32_t(size / kVarDataRecordSize) + 1;
}

// Any index outside 1 to next_vardata_index, including 0 and negatives, becomes the append
// position.
void Core::clamp_vardata_index(int32_t& index) const {
    if (index < 1 || index > next_vardata_index) index = next_vardata_index;
}

// Writes text as a chain that starts at index, and may move index to where the chain really
// starts. An index past the stored records appends a new chain; an index inside the file rewrites
// that chain in place. Empty text writes nothing and returns false.
bool Core::write_vardata(QFile& f, int32_t& index, const QString& text) {
    if (index < 1 || index > next_vardata_index) {
        show_message(msg_debug_data, QStringLiteral("Index into write_vardata out of range : ") + QString::number(index));
        return false;
    }
    if (text.isEmpty()) return false;

    // Rounds up, so a text one character longer than two chunks needs three records. Beyond
    // kVarDataMaxChain chunks the tail is dropped.
    int chunks = int((text.size() + kVarDataChunk - 1) / kVarDataChunk);
    if (chunks > kVarDataMaxChain) {
        show_message(msg_debug_data,
                     QStringLiteral("VarData String Length too large. Truncating. Value: ") + QString::number(chunks));
        chunks = kVarDataMaxChain;
    }
    // Each record of the chain names the entry being edited as its owner; read_vardata compares
    // the owners along a chain.
    const int32_t owner = current_entry.entry.file_idx;
    auto chunk = [&](int k) { return text.mid(qsizetype(k) * kVarDataChunk, kVarDataChunk); };
    auto fail = [&]() {
        show_message(msg_error, QStringLiteral("Unable to Write to VarData Data File: ") + message_path(vardata_filename) +
                                    QStringLiteral(" Error: ") + error_text(f));
        return false;
    };
    // A size that cannot be read is a failed write, never a reason to renumber the store.
    int32_t count = 0;
    if (!record_count(f, kVarDataRecordSize, count)) return fail();
    auto put = [&](int32_t pos, int32_t next, const QString& data) {
        return write_record(f, kVarDataRecordSize, pos, encode({kTrue, 1, owner, next, data}));
    };

    // Append case: the chain must begin right after the last record. A stale next_vardata_index or
    // a wrong index is corrected to count + 1, and the corrected index is handed back to the
    // caller.
    if (index > count) {
        if (!(index == count + 1 && index == next_vardata_index)) {
            show_message(msg_debug_data, QStringLiteral("VarData index error. new index <> last_index + 1"));
            index = count + 1;
            next_vardata_index = index;
        }
        // Records are laid down one after another, each pointing to the next. With count 10 and
        // three chunks, records 11, 12 and 13 point to 12, 13 and 0, and next_vardata_index ends
        // at 14.
        for (int k = 0; k < chunks; ++k) {
            const int32_t next = (k == chunks - 1) ? 0 : next_vardata_index + 1;
            if (!put(next_vardata_index, next, chunk(k))) return fail();
            ++next_vardata_index;
        }
        return true;
    }

    // In place: follow the old chain while writing; a cycle in a damaged chain is
    // not followed back into records this call already wrote.
    int32_t pos = index, cur = index, next_old = 0;
    bool following = true;
    QSet<int32_t> visited{index};
    for (int k = 0; k < chunks && k < kMaxRounds; ++k) {
        if (following) {
            QByteArray b;
            if (!read_record(f, kVarDataRecordSize, cur, b)) return fail();
            next_old = decode(b).Index_to_next;
            // The old chain is followed only while its link points to an unvisited record inside
            // the file. Once it stops, the rest of the new chain goes to fresh records at the end.
            following = next_old > 0 && next_old <= count && next_old != cur && !visited.contains(next_old);
            if (!following) next_old = 0;
        }
        const bool last = (k == chunks - 1);
        // Worked case: old chain 5→9→0, three chunks, next free record 14. Record 5 keeps its link
        // to 9, record 9 is linked to 14, and record 14 ends the chain with 0.
        const int32_t next = last ? 0 : (next_old > 0 ? next_old : next_vardata_index);
        if (!put(pos, next, chunk(k))) return fail();
        if (last) {
            // Free the surplus of the old chain.
            for (int freed = 0; next_old > 0 && freed < kMaxRounds; ++freed) {
                QByteArray b;
                if (!read_record(f, kVarDataRecordSize, next_old, b)) return fail();
                VarRec r = decode(b);
                const int32_t rem = r.Index_to_next;
                // Freed records are marked unused and unlinked. An old chain 5→9→12 rewritten as
                // one chunk frees 9 and then 12.
                r.Inuse = 0;
                r.Index_to_next = 0;
                r.data = QStringLiteral("Free");
                if (!write_record(f, kVarDataRecordSize, next_old, encode(r))) return fail();
                visited.insert(next_old);
                // visited keeps the freeing off records the new chain has just written.
                next_old = (rem >= 1 && rem <= count && !visited.contains(rem)) ? rem : 0;
            }
            return true;
        }
        if (following) {
            cur = pos = next_old;
        } else {
            pos = next_vardata_index;
            ++next_vardata_index;
        }
        visited.insert(pos);
    }
    return true;
}

// Reads the chain at index into text, giving the owner of its first record and the format byte of
// its last. The outputs are cleared first, so a failed read leaves them empty. With quiet set,
// read failures go to the debug log instead of an error message.
bool Core::read_vardata(QFile& f, int32_t index, QString& text, uint8_t& format, int32_t& owner, bool quiet) {
    text.clear();
    format = 0;
    owner = 0;
    // Only records below next_vardata_index exist.
    if (index < 1 || index > next_vardata_index - 1) {
        show_message(msg_debug_data, QStringLiteral("Index into write_vardata out of range : ") + QString::number(index));
        return false;
    }
    auto failed = [&]() {
        show_message(quiet ? msg_debug_data : msg_error, QStringLiteral("Unable to Read to VarData Data File: ") +
                                    message_path(vardata_filename) + QStringLiteral(" Error: ") +
                                    (error_text(f).isEmpty() ? QStringLiteral("Input past end of file") : error_text(f)));
        return false;
    };
    // A size that cannot be read would end every chain after its first record.
    int32_t count = 0;
    if (!record_count(f, kVarDataRecordSize, count)) return failed();
    QString collected;
    QSet<int32_t> visited;
    int32_t cur = index;
    // The log hears of the first stranger in a chain only: a line for each of a chain's 500
    // records, for each of an entry's 361 texts, held the window for seconds.
    bool owner_told = false;
    for (int round = 0; round < kMaxRounds; ++round) {
        QByteArray b;
        if (!read_record(f, kVarDataRecordSize, cur, b)) return failed();
        visited.insert(cur);
        const VarRec r = decode(b);
        if (round == 0) {
            owner = r.index_to_owner;
        } else if (r.index_to_owner != owner && !owner_told) {
            owner_told = true;
            show_message(msg_debug_data, QStringLiteral("VarData Owner inconsistency. Record: ") + QString::number(cur) +
                                             QStringLiteral(" Index's ") + QString::number(owner) + QStringLiteral(", ") +
                                             QString::number(r.index_to_owner));
        }
        format = r.format_byte;
        // Chunks are joined untrimmed and the whole text is trimmed once, so blanks that fall at a
        // chunk border inside the text survive.
        collected += r.data;
        const int32_t next = r.Index_to_next;
        // A link that is 0 or negative, points to itself, lies past the file or returns to a
        // record already read ends the chain as if it were complete.
        if (next <= 0 || next == cur || next > count || visited.contains(next)) break;
        cur = next;
    }
    text = trim_blanks(collected);
    return true;
}

} // namespace qb

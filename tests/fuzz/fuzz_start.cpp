// The start over a folder that a save or a restore cut short: the input holds save.journal,
// the switch record of a restore (.QB_Staging/switch.journal), entries.dat, VarData.dat,
// chklist.dat, pref.dat and a staged entries.dat (.QB_Staging/entries.dat), in that order,
// between separators; an empty one is a missing file. The start settles the switch, undoes
// the save and loads every file.
//
// Each whole block of the journal and the record gets its hash made right before it is
// written, so that what follows the hash check is tried and not only the check. Every
// file is made of the input's own bytes; only a journal can make one larger, as it can
// on a user's disk.
#include "core/journal_codec.h"
#include "fuzz_support.h"

#include <QtEndian>
#include <cstring>

using namespace qb;

namespace {

// Magic (4 bytes), body length (4), body, hash of the body (8), block after block.
QByteArray with_hashes_made_right(QByteArray bytes) {
    qsizetype at = 0;
    while (at + 8 <= bytes.size()) {
        quint32 n = 0;
        for (int k = 3; k >= 0; --k) n = (n << 8) | uchar(bytes.at(at + 4 + k));
        if (qsizetype(n) > bytes.size() - at - 16) break;
        const quint64 h = journal_codec::hash_of(bytes.constData() + at + 8, qsizetype(n));
        const quint64 stored = qToLittleEndian(h);
        std::memcpy(bytes.data() + at + 8 + n, &stored, sizeof stored);
        at += 16 + qsizetype(n);
    }
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t length) {
    const fuzz::GrownInput input(bytes, length);
    const uint8_t* data = input.data();
    const size_t size = input.size();
    fuzz::ensure_application();
    const QList<QByteArray> files = fuzz::split_files(data, size, 7);
    fuzz::CoreRun run;
    run.put(QStringLiteral("save.journal"), with_hashes_made_right(files[0]));
    run.put(QStringLiteral(".QB_Staging/switch.journal"), with_hashes_made_right(files[1]));
    run.put(QStringLiteral("entries.dat"), files[2]);
    run.put(QStringLiteral("VarData.dat"), files[3]);
    run.put(QStringLiteral("chklist.dat"), files[4]);
    run.put(QStringLiteral("pref.dat"), files[5]);
    run.put(QStringLiteral(".QB_Staging/entries.dat"), files[6]);
    Core& c = *run.core;
    c.init_blank_entry();
    c.init_blank_entry_checklist();
    c.init_blank_checklist();
    c.set_default_custom_links();
    c.load_data_files();
    c.load_tips();
    c.load_preferences();
    return 0;
}

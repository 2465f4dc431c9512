// The three record files as the start loads them, then every entry opened with its texts
// read through their chains in VarData.dat. The input holds entries.dat, chklist.dat and
// VarData.dat, in that order, between separators.
//
// Each file is made of the input's own bytes, never grown to a size the input names: what
// the loading asks for (the table sized from the file's length) stays within the input's
// length. Files far larger than memory are the start's size limit's business, tried by
// its own tests.
#include "fuzz_support.h"

using namespace qb;

namespace {
// Opening an entry reads its chains; a few dozen entries show every way through them.
constexpr int kEntriesOpened = 64;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t length) {
    const fuzz::GrownInput input(bytes, length);
    const uint8_t* data = input.data();
    const size_t size = input.size();
    fuzz::ensure_application();
    const QList<QByteArray> files = fuzz::split_files(data, size, 3);
    fuzz::CoreRun run;
    run.put(QStringLiteral("entries.dat"), files[0]);
    run.put(QStringLiteral("chklist.dat"), files[1]);
    run.put(QStringLiteral("VarData.dat"), files[2]);
    Core& c = *run.core;
    c.init_blank_entry();
    c.init_blank_entry_checklist();
    c.init_blank_checklist();
    c.load_data_files();
    for (int32_t n = 0; n <= std::min(c.maxSummarydata_index(), kEntriesOpened - 1); ++n) c.load_entry(n);
    return 0;
}

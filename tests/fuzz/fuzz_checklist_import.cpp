// A checklist export file (the input) imported into a blank checklist.
#include "fuzz_support.h"

using namespace qb;

// Writes the input as import.txt in a fresh run folder and imports it into a copy of the blank
// checklist; the import's outcome is ignored and 0 is always returned.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t length) {
    const fuzz::GrownInput input(bytes, length);
    const uint8_t* data = input.data();
    const size_t size = input.size();
    fuzz::ensure_application();
    fuzz::CoreRun run;
    run.put(QStringLiteral("import.txt"), QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    Core& c = *run.core;
    // The blank checklist must be set up before it is copied.
    c.init_blank_checklist();
    Checklist record = c.blank_checklist;
    c.import_checklist(record, run.path(QStringLiteral("import.txt")));
    return 0;
}

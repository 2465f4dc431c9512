// The tips and the tour's texts: the input holds tips.txt and tour.txt between separators.
#include "fuzz_support.h"

using namespace qb;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t length) {
    const fuzz::GrownInput input(bytes, length);
    const uint8_t* data = input.data();
    const size_t size = input.size();
    fuzz::ensure_application();
    const QList<QByteArray> files = fuzz::split_files(data, size, 2);
    fuzz::CoreRun run;
    run.put(QStringLiteral("tips.txt"), files[0]);
    run.put(QStringLiteral("tour.txt"), files[1]);
    Core& c = *run.core;
    c.load_tips();
    int16_t count = 0;
    QStringList titles(12), descriptions(12);
    c.load_tour_text(count, titles, descriptions);
    return 0;
}

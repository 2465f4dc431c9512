// pref.dat (the input) loaded at the start, saved back and loaded by the next start: the
// second start must use what the first one used. Blanks around a value are not kept by a
// save and are not compared. A file the start refused, or a save that does not succeed,
// leaves pref.dat as it was.
#include "core/codepage.h"
#include "fuzz_support.h"

using namespace qb;

namespace {

QStringList in_use(const Core& c) {
    return {c.tiponstartup, c.nexttipindex, c.touronstartup, c.textcolor, QString::number(c.textcolor_value),
            c.custom_links, c.trans_type.join(u','), c.quotes, c.chartperiod, c.charttrans1, c.charttrans2,
            c.charttrans3};
}

const char* const kNames[] = {"tiponstartup", "nexttipindex", "touronstartup", "textcolor", "textcolor value",
                              "custom_links", "trans_type", "quotes", "chartperiod", "charttrans1",
                              "charttrans2", "charttrans3"};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t length) {
    const fuzz::GrownInput input(bytes, length);
    const uint8_t* data = input.data();
    const size_t size = input.size();
    fuzz::ensure_application();
    fuzz::CoreRun run;
    run.put(QStringLiteral("pref.dat"), QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    // As the start: the default links stand until pref.dat names others.
    run.core->set_default_custom_links();
    run.core->load_preferences();
    const QStringList first = in_use(*run.core);
    const bool refused = run.core->preferences_refused;
    if (!run.core->save_preferences() || refused) {
        QFile f(run.path(QStringLiteral("pref.dat")));
        const QByteArray now = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        if (now != QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)))
            fuzz::fail(QStringLiteral("pref.dat was written though %1")
                           .arg(refused ? QStringLiteral("the start refused it") : QStringLiteral("the save failed")));
        return 0;
    }
    run.restart();
    run.core->set_default_custom_links();
    run.core->load_preferences();
    const QStringList second = in_use(*run.core);
    for (qsizetype i = 0; i < first.size(); ++i)
        if (trim_blanks(first[i]) != trim_blanks(second[i]))
            fuzz::fail(QStringLiteral("pref.dat saved back reads differently: %1 was \"%2\", is \"%3\"")
                           .arg(QLatin1String(kNames[i]), first[i].left(200), second[i].left(200)));
    return 0;
}

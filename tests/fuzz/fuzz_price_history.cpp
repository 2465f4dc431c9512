// A price-history reply (the input), fetched for the chart and read into its points.
#include "core/market_fetch.h"
#include "fuzz_support.h"
#include "market/price_history.h"

using namespace qb;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t length) {
    const fuzz::GrownInput input(bytes, length);
    const uint8_t* data = input.data();
    const size_t size = input.size();
    fuzz::ensure_application();
    fuzz::ReplyTransport http(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    fuzz::CoreRun run(&http);
    // The transport ignores the request, so the input comes back as the reply whatever symbol and
    // dates are asked for.
    const QString reply = get_hist_quote(&http, QStringLiteral("ibm"), QDate(2025, 3, 14), QDate(2026, 3, 14));
    PriceHistory history;
    bool ok = false;
    // The result and ok go unchecked: only faults the sanitizers catch while the reply is read
    // count here.
    history.parse_quote_data(reply, QStringLiteral("ibm"), ok);
    return 0;
}

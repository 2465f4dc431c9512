// A quote reply as the entry editor, the research fields and the news window read it: the
// first line of the input holds the symbols asked for (comma-separated), the rest is the reply.
#include "core/market_fetch.h"
#include "fuzz_support.h"

using namespace qb;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::ensure_application();
    auto [symbols, reply] = fuzz::first_line(data, size);
    fuzz::ReplyTransport http(reply);
    fuzz::CoreRun run(&http);
    const QString asked = QString::fromUtf8(symbols);
    const QString text = get_one_quote(&http, asked);
    for (const QString& symbol : asked.split(u',')) {
        QString price, change;
        parse_quote_csv(symbol.trimmed(), text, price, change);
    }
    return 0;
}

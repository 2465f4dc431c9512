// The quotes window's reply: the first line of the input holds up to ten symbols
// (comma-separated) in the window's slots, the rest is the reply to its one request.
#include "core/market_fetch.h"
#include "fuzz_support.h"
#include "market/quote_reply.h"

using namespace qb;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t length) {
    const fuzz::GrownInput input(bytes, length);
    const uint8_t* data = input.data();
    const size_t size = input.size();
    fuzz::ensure_application();
    auto [symbols, reply] = fuzz::first_line(data, size);
    fuzz::ReplyTransport http(reply);
    fuzz::CoreRun run(&http);
    const QStringList asked = QString::fromUtf8(symbols).split(u',');
    QuoteList list;
    int last = -1;
    for (const QString& s : asked) {
        if (last + 1 >= kQuoteSlots) break;
        list[size_t(++last)].symbol = s;
    }
    const std::optional<QString> text = get_quotes_once(&http, asked.join(u','));
    if (text) parse_quote_reply(list, last, *text);
    return 0;
}

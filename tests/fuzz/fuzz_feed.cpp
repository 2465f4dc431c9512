// A headline feed as served: the first line of the input is the reply's Content-Type, the
// rest its body. It goes through the fetch's decoding into the feed reader.
#include "core/market_fetch.h"
#include "fuzz_support.h"
#include "market/news_parse.h"

using namespace qb;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t length) {
    const fuzz::GrownInput input(bytes, length);
    const uint8_t* data = input.data();
    const size_t size = input.size();
    fuzz::ensure_application();
    auto [type, body] = fuzz::first_line(data, size);
    fuzz::ReplyTransport http(body, type);
    NewsParseState state;
    parse_news(state, get_stock_news(&http, QStringLiteral("IBM")), QStringLiteral("IBM"));
    return 0;
}

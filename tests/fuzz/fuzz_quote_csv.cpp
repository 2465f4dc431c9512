// A quote reply as the entry editor, the research fields, the news window and the entry
// list read it: the first line of the input holds the symbols asked for (comma-separated),
// the rest is the reply. The entry list reads every symbol out of one reading of the
// reply; each of the first symbols read alone must come out the same.
#include "core/market_fetch.h"
#include "fuzz_support.h"

using namespace qb;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t length) {
    const fuzz::GrownInput input(bytes, length);
    const uint8_t* data = input.data();
    const size_t size = input.size();
    fuzz::ensure_application();
    auto [symbols, reply] = fuzz::first_line(data, size);
    fuzz::ReplyTransport http(reply);
    fuzz::CoreRun run(&http);
    const QString asked = QString::fromUtf8(symbols);
    const QString text = get_one_quote(&http, asked);
    QStringList list;
    for (const QString& symbol : asked.split(u',')) list << symbol.trimmed();
    const QuoteCsv quotes(text, list);
    for (qsizetype i = 0; i < list.size(); ++i) {
        QString price = QStringLiteral("-"), change = QStringLiteral("-");
        const bool priced = quotes.read(list[i], price, change);
        if (i >= 2) continue;
        QString alone_price = QStringLiteral("-"), alone_change = QStringLiteral("-");
        const bool alone = parse_quote_csv(list[i], text, alone_price, alone_change);
        if (priced != alone || price != alone_price || change != alone_change)
            fuzz::fail(QStringLiteral("\"%1\" reads otherwise with the other symbols: %2 %3 %4, alone %5 %6 %7")
                           .arg(list[i].left(100))
                           .arg(priced)
                           .arg(price.left(100), change.left(100))
                           .arg(alone)
                           .arg(alone_price.left(100), alone_change.left(100)));
    }
    return 0;
}

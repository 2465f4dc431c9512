#include "market/quote_reply.h"

#include "core/core.h"
#include "core/codepage.h"
#include "core/market_fetch.h"
#include "core/text_helpers.h"

#include <algorithm>

namespace qb {

bool parse_quote_reply(QuoteList& list, int last_index, const QString& reply) {
    if (reply.isEmpty() || reply.contains(QStringLiteral("QB Error:"), Qt::CaseSensitive)) return false;
    // Every slot's symbol looked for in one reading of the reply.
    const int last = std::min(last_index, kQuoteSlots - 1);
    QStringList keys;
    std::array<int, kQuoteSlots> key_of{};  // the slot's key in keys; -1 for an empty slot
    for (int i = 0; i <= last; ++i) {
        const QString symbol = trim_blanks(list[size_t(i)].symbol).toUpper();
        key_of[size_t(i)] = symbol.isEmpty() ? -1 : int(keys.size());
        if (!symbol.isEmpty()) keys << u'"' + symbol + u'"';
    }
    const QList<qsizetype> found = find_quoted(reply, keys);
    bool found_any = false;
    for (int i = 0; i <= last; ++i) {
        QuoteSlot& slot = list[size_t(i)];
        if (key_of[size_t(i)] < 0) continue;
        const QString& key = keys[key_of[size_t(i)]];
        const QString symbol = key.mid(1, key.size() - 2);
        // Each symbol keeps its own slot: one missing from the reply is not available.
        slot.price = QStringLiteral("N/A");
        slot.change = QStringLiteral("N/A");
        const qsizetype at = found[key_of[size_t(i)]];
        if (at < 0) continue;
        // Only the symbol's own line: a short line must not take the next symbol's fields.
        qsizetype end = reply.indexOf(u'\n', at);
        if (end < 0) end = reply.size();
        const QStringView line = QStringView(reply).first(end);
        const qsizetype c1 = line.indexOf(u',', at);
        if (c1 < 0) continue;
        found_any = true;
        slot.symbol = reply.mid(at + 1, key.size() - 2);
        const qsizetype c2 = line.indexOf(u',', c1 + 1);
        if (c2 < 0) continue;
        slot.price = line.mid(c1 + 1, c2 - c1 - 1).toString();
        const qsizetype c3 = line.indexOf(u',', c2 + 1);
        const qsizetype c4 = c3 < 0 ? -1 : line.indexOf(u',', c3 + 1);
        const qsizetype c5 = c4 < 0 ? -1 : line.indexOf(u',', c4 + 1);
        if (c5 < 0) {
            core().show_message(msg_error, QStringLiteral("Quote Parse error: ") +
                                               QStringLiteral("the reply ends inside the line of ") + value_in_message(symbol));
            return false;
        }
        const QString change = line.mid(c4 + 1, c5 - c4 - 1).toString();
        slot.change = (change.startsWith(u'-') || change.startsWith(u'+')) ? change : QStringLiteral("0.0");
    }
    // A reply without any of the symbols (an error page) is no quote at all.
    return found_any;
}

} // namespace qb

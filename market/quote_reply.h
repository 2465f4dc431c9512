#pragma once
// Reading the quotes window's reply, apart from the window so that it can be tried alone.
#include <QString>
#include <array>

namespace qb {

struct QuoteSlot {
    QString symbol;  // "" = empty slot
    QString price;
    QString change;
};

constexpr int kQuoteSlots = 10;
using QuoteList = std::array<QuoteSlot, kQuoteSlots>;

// Reads each listed symbol (slots 0 .. last_index) price and change into its own slot.
// False for a failed fetch, a reply that holds none of the symbols, or a line cut short.
bool parse_quote_reply(QuoteList& list, int last_index, const QString& reply);

} // namespace qb

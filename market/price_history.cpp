#include "market/price_history.h"

#include "core/date_text.h"
#include "core/ole_date.h"

#include <algorithm>
#include <array>

namespace qb {
namespace {

// Whether a column name, without case, blanks or points, is key: "Adj Close", "Adj. Close"
// and "adjclose" are all "adjclose".
bool column_is(QStringView name, QStringView key) {
    qsizetype k = 0;
    for (QChar ch : name) {
        if (!ch.isLetter()) continue;
        if (k == key.size() || ch.toLower() != key[k]) return false;
        ++k;
    }
    return k == key.size();
}

// The field number (2..7) of the price column a heading names, 0 when it names none.
// Services write the adjusted close either last or before the volume.
int price_field_of_heading(const QStringView* pieces, qsizetype count) {
    int close = 0;
    for (qsizetype k = 1; k < count && k < 7; ++k) {
        if (column_is(pieces[k], u"adjclose")) return int(k) + 1;
        if (close == 0 && column_is(pieces[k], u"close")) close = int(k) + 1;
    }
    return close;
}

// A field without the blanks around it, as Core::string_to_collection trims it.
QStringView without_blanks(QStringView s) {
    while (!s.isEmpty() && s.front() == u' ') s = s.sliced(1);
    while (!s.isEmpty() && s.back() == u' ') s.chop(1);
    return s;
}

// The day a line's first field names: ISO 8601 as the service writes it, else the
// locale's form.
QDate day_of(QStringView field) {
    const QDate day = QDate::fromString(field, Qt::ISODate);
    return day.isValid() ? day : parse_date_text(field.toString());
}

} // namespace

QString HistData::field(int n) const {
    const QStringView all(fields);
    qsizetype from = 0;
    for (int k = 2; k < n && from <= all.size(); ++k) {
        const qsizetype comma = all.indexOf(u',', from);
        from = comma < 0 ? all.size() + 1 : comma + 1;
    }
    if (from > all.size()) return QString();
    const qsizetype comma = all.indexOf(u',', from);
    return all.sliced(from, (comma < 0 ? all.size() : comma) - from).toString();
}

void PriceHistory::clear_hist_data() {
    for (HistData& h : hist_data) h = HistData{};
    hist_count = 0;
    max_price = 0;
    min_price = 0;
}

void PriceHistory::parse_quote_data(const QString& data, const QString& symbol, bool& ok) {
    clear_hist_data();
    ok = false;
    if (data.isEmpty()) return;
    const QString lower_symbol = symbol.trimmed().toLower();
    price_field = 7;
    bool heading_seen = false;
    // A line is read as Core::string_to_collection splits it (the fields between commas
    // without their blanks, the empty ones left out), but only as far as it can matter: a
    // day has seven fields, a heading names its price within its first seven, so an eighth
    // ends the reading of a line. A line's first field goes to the date reader only when
    // the line could be a day or the heading: a reply of lines that are neither is read
    // at the speed of a scan.
    constexpr qsizetype kEnough = 8;
    std::array<QStringView, kEnough> pieces;
    const QStringView all(data);
    qsizetype pos = 0;
    // The last line counts even without a line feed after it: a reply cut short or
    // written by hand still gives its final day.
    while (pos < all.size()) {
        qsizetype end = all.indexOf(u'\n', pos);
        if (end < 0) end = all.size();
        const QStringView line = all.sliced(pos, end - pos);
        pos = end + 1;

        qsizetype count = 0;
        for (qsizetype from = 0; from <= line.size() && count < kEnough;) {
            qsizetype comma = line.indexOf(u',', from);
            if (comma < 0) comma = line.size();
            const QStringView piece = without_blanks(line.sliced(from, comma - from));
            if (!piece.isEmpty()) pieces[size_t(count++)] = piece;
            from = comma + 1;
        }
        if (count == 0) continue;
        // The heading comes before the first day.
        const bool heading_possible = !heading_seen && hist_count == 0;
        const int heading_field = heading_possible ? price_field_of_heading(pieces.data(), count) : 0;
        if (count != 7 && heading_field == 0) continue;
        const QDate day = day_of(pieces[0]);
        if (!day.isValid()) {
            if (heading_field) {
                price_field = heading_field;
                heading_seen = true;
            }
            continue;
        }
        if (count != 7) continue;

        if (hist_count > hist_data.size() - 1) hist_data.resize(hist_count + 11);
        HistData& h = hist_data[hist_count];
        h.valid = kTrue;
        h.symbol = lower_symbol;
        h.quote_date = ole_from_date(day);
        qsizetype length = 5;
        for (size_t k = 1; k < 7; ++k) length += pieces[k].size();
        h.fields.clear();
        h.fields.reserve(length);
        for (size_t k = 1; k < 7; ++k) {
            if (k > 1) h.fields += u',';
            h.fields += pieces[k];
        }
        ++hist_count;
    }
    // Everything downstream reads element 0 as the newest day; a service that lists
    // the oldest day first would otherwise draw the chart back to front.
    const auto first = hist_data.begin(), last = hist_data.begin() + hist_count;
    auto newer = [](const HistData& a, const HistData& b) { return a.quote_date > b.quote_date; };
    if (!std::is_sorted(first, last, newer)) std::stable_sort(first, last, newer);
    ok = true;
}

void PriceHistory::update_price_with_trans(int series, int row) {
    if (series < 3 || series > 5 || row < 1 || row > chart_data.size()) return;
    const int o1 = series == 3 ? 4 : 3;
    const int o2 = series == 5 ? 4 : 5;
    const double p = cell(row, 2);
    const bool m1 = cell(row, o1) != 0;
    const bool m2 = cell(row, o2) != 0;
    if (!m1 && !m2) {
        cell(row, series) = p;
    } else if (cell(row, o1) > 0 && cell(row, o2) > 0) {
        const double d = (p - min_price - price_step) / 3;
        cell(row, 3) = min_price + d;
        cell(row, 4) = min_price + 2 * d;
        cell(row, 5) = p;
    } else {
        const int other = cell(row, o1) > 0 ? o1 : o2;
        const double d = (p - min_price - price_step) / 2;
        cell(row, std::min(series, other)) = min_price + d;
        cell(row, std::max(series, other)) = p;
    }
}

} // namespace qb

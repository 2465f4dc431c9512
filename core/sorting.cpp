#include "core/sorting.h"

#include "core/codepage.h"
#include "core/core.h"
#include "core/text_helpers.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <type_traits>
#include <utility>
#include <vector>

namespace qb {
namespace {

bool in_use(const SummaryEntry& e) { return e.Inuse == kTrue; }

template <class T>
bool is_nan(const T& v) {
    if constexpr (std::is_floating_point_v<T>) return std::isnan(v);
    else return false;
}

// The rank of each value among all: equal values share one, a greater value has a greater
// one. A NaN (a damaged date) compares with nothing and gets -1.
template <class T>
QVector<int32_t> ranks_of(const QVector<T>& values) {
    const auto n = int32_t(values.size());
    QVector<int32_t> by_value;
    by_value.reserve(n);
    for (int32_t i = 0; i < n; ++i)
        if (!is_nan(values[i])) by_value.push_back(i);
    std::sort(by_value.begin(), by_value.end(), [&](int32_t a, int32_t b) { return values[a] < values[b]; });
    QVector<int32_t> rank(n, -1);
    int32_t r = -1;
    for (int32_t k = 0; k < by_value.size(); ++k) {
        if (k == 0 || values[by_value[k - 1]] < values[by_value[k]]) ++r;
        rank[by_value[k]] = r;
    }
    return rank;
}

// The insertion sort of a chain of places a gap apart is a stable sort for an order in
// which "neither follows" holds among equal elements only, which the entries' order is but
// for NaN: such an element is passed by none of its kind and passes none. So a chain can be
// sorted as the insertion sort leaves it in n log n instead of n squared (an insertion sort
// of a chain whose larger half comes first takes minutes for a large journal): entries in
// use go before the others; within each of the two, a NaN key stays where it is and the
// runs between are sorted stably by key; within a run of equal keys, a NaN tie stays and
// the pieces between are sorted stably by tie. Each swap of the insertion sort exchanges
// two entries of which the first follows the second, which changes none of this, so a
// chain the swaps have partly sorted comes out the same.
struct ChainSorter {
    const QVector<bool>& used;
    const QVector<int32_t>& key;  // ranks
    const QVector<int32_t>* tie;  // ranks, or none
    std::vector<int32_t> chain, in_use_part, free_part;

    void sort_runs(std::vector<int32_t>::iterator from, std::vector<int32_t>::iterator to,
                   const QVector<int32_t>& rank, const QVector<int32_t>* then) {
        while (from != to) {
            auto barrier = std::find_if(from, to, [&](int32_t i) { return rank[i] < 0; });
            std::stable_sort(from, barrier, [&](int32_t a, int32_t b) { return rank[a] < rank[b]; });
            if (then) {
                for (auto run = from; run != barrier;) {
                    auto run_end = std::find_if(run, barrier, [&](int32_t i) { return rank[i] != rank[*run]; });
                    sort_runs(run, run_end, *then, nullptr);
                    run = run_end;
                }
            }
            if (barrier == to) break;
            from = barrier + 1;
        }
    }

    void sort_chain() {
        in_use_part.clear();
        free_part.clear();
        for (int32_t i : chain) (used[i] ? in_use_part : free_part).push_back(i);
        sort_runs(in_use_part.begin(), in_use_part.end(), key, tie);
        sort_runs(free_part.begin(), free_part.end(), key, tie);
        std::copy(free_part.begin(), free_part.end(), std::copy(in_use_part.begin(), in_use_part.end(), chain.begin()));
    }

    // Every chain of places g apart in order[0..n].
    void sort_chains(QVector<int32_t>& order, int32_t g) {
        const int32_t n = int32_t(order.size()) - 1;
        for (int32_t first = 0; first < g && first <= n; ++first) {
            chain.clear();
            for (int32_t p = first; p <= n; p += g) chain.push_back(order[p]);
            sort_chain();
            for (size_t k = 0; k < chain.size(); ++k) order[first + int32_t(k) * g] = chain[k];
        }
    }
};

// The shell sort over positions 0..n of `order`, with the gaps n/2, n/4, ..., 1: each pass
// an insertion sort of the chains of places a gap apart. follows(a, b) says whether the
// entry at the lower position must go behind the one at the higher position. The passes
// swap indices, not whole records; the final order is the same as swapping the records.
// An ordinary table takes few swaps a pass, fewer than any sort of the chains would cost,
// but for some tables they grow with the square of a chain: a pass that has swapped
// 2 n log2(chain length) times (an ordinary journal's take a quarter of that at most)
// hands its chains, as far as it got, to sort_chains.
template <class Follows, class SortChains>
void shell_sort(QVector<int32_t>& order, Follows follows, SortChains sort_chains) {
    const int32_t n = int32_t(order.size()) - 1;
    int32_t g = n / 2;
    if (n >= 1 && g == 0) g = 1;
    int32_t* const at = order.data();  // detached once, not at every step
    while (g >= 1) {
        const auto chain_length = uint32_t(n / g + 1);
        int64_t swaps_left = 2 * int64_t(n + 1) * std::bit_width(chain_length);
        for (int32_t i = g; i <= n && swaps_left > 0; ++i) {
            for (int32_t j = i - g; j >= 0 && follows(at[j], at[j + g]); j -= g) {
                std::swap(at[j], at[j + g]);
                if (--swaps_left == 0) break;
            }
        }
        if (swaps_left == 0) sort_chains(order, g);
        g /= 2;
    }
}

template <class Key, class Tie>
void sort_by(QVector<SummaryEntry>& data, const QVector<Key>& key, const QVector<Tie>* tie) {
    QVector<int32_t> order(data.size());
    QVector<bool> used(data.size());
    for (int32_t i = 0; i < order.size(); ++i) {
        order[i] = i;
        used[i] = in_use(data[i]);
    }
    QVector<int32_t> key_rank, tie_rank;  // made for the first pass that needs them
    ChainSorter sorter{used, key_rank, tie ? &tie_rank : nullptr, {}, {}, {}};
    shell_sort(
        order,
        [&](int32_t a, int32_t b) {
            if (used[a] != used[b]) return !used[a];
            if (key[a] > key[b]) return true;
            return tie && key[a] == key[b] && (*tie)[a] > (*tie)[b];
        },
        [&](QVector<int32_t>& at, int32_t g) {
            if (key_rank.isEmpty()) {
                key_rank = ranks_of(key);
                if (tie) tie_rank = ranks_of(*tie);
            }
            sorter.sort_chains(at, g);
        });
    // Move the records into place cycle by cycle: no second table of records.
    QVector<bool> placed(data.size());
    for (int32_t s = 0; s < order.size(); ++s) {
        if (placed[s] || order[s] == s) continue;
        SummaryEntry held = std::move(data[s]);
        int32_t k = s;
        while (order[k] != s) {
            data[k] = std::move(data[order[k]]);
            placed[k] = true;
            k = order[k];
        }
        data[k] = std::move(held);
        placed[k] = true;
    }
}

} // namespace

QString first_checklist_name_lower(const SummaryEntry& entry) {
    for (const EntryChecklist& blk : entry.checklist)
        if (blk.completed == kTrue) return blk.name.toLower();
    return QString();
}

QString entry_topic_text(const SummaryEntry& entry) {
    if (entry.web.present == kTrue) return entry.web.reference_name;
    if (entry.file.present == kTrue)
        return entry.web.reference_name.isEmpty() ? file_name_from_path(entry.file.path) : entry.web.reference_name;
    return QString();
}

void sort_summary_data(QVector<SummaryEntry>& data, int32_t key) {
    const qsizetype n = data.size();
    QVector<double> dates(n);
    for (qsizetype i = 0; i < n; ++i) dates[i] = data[i].entry_date;
    auto by_text = [&](auto text_of) {
        QVector<QString> keys(n);
        for (qsizetype i = 0; i < n; ++i) keys[i] = text_of(data[i]).toLower();
        sort_by(data, keys, &dates);
    };
    switch (key) {
    case sort_date: {
        QVector<int32_t> idx(n);
        for (qsizetype i = 0; i < n; ++i) idx[i] = data[i].file_idx;
        sort_by(data, dates, &idx);
        break;
    }
    case sort_security: by_text([](const SummaryEntry& e) { return e.security; }); break;
    case sort_transaction: by_text([](const SummaryEntry& e) { return e.transaction; }); break;
    case sort_price: {
        QVector<Currency> prices(n);
        for (qsizetype i = 0; i < n; ++i) prices[i] = data[i].price;
        sort_by(data, prices, &dates);
        break;
    }
    case sort_checklist: by_text([](const SummaryEntry& e) { return first_checklist_name_lower(e); }); break;
    case sort_topic: by_text([](const SummaryEntry& e) { return entry_topic_text(e); }); break;
    case sort_order_added: {
        QVector<int32_t> idx(n);
        for (qsizetype i = 0; i < n; ++i) idx[i] = data[i].file_idx;
        sort_by<int32_t, int32_t>(data, idx, nullptr);
        break;
    }
    default: break;
    }
}

int16_t checklist_answer_status(const EntryChecklist& block) {
    if (block.last_item_index < 0) return status_none_answered;
    // A damaged record may claim more items than a block has.
    const int last = qMin<int>(block.last_item_index, kItemsPerChecklist - 1);
    int answered = 0;
    for (int j = 0; j <= last; ++j)
        if (block.Item.at(j).answer > 0) ++answered;
    if (answered == 0) return status_none_answered;
    return answered == last + 1 ? status_completed : status_partly_answered;
}

// ---- Core: the tables of this program run ----

void Core::sort_summary_data(int32_t key) { qb::sort_summary_data(SummaryData, key); }

QString Core::first_checklist_name_lower(int32_t index) const {
    if (index < 0 || index > maxSummarydata_index()) return QString();
    return qb::first_checklist_name_lower(SummaryData[index]);
}

bool Core::add_checklist_slot() {
    // The current index is 16-bit; a table that cannot be indexed by it cannot grow.
    if (Checklists.size() > std::numeric_limits<int16_t>::max()) return false;
    try {
        Checklists.append(blank_checklist);
    } catch (const std::bad_alloc&) {
        return false;
    }
    current_checklist_index = int16_t(maxChecklists_index());
    return true;
}

bool Core::find_free_checklist_slot() {
    for (int32_t i = 0; i <= maxChecklists_index() && i <= std::numeric_limits<int16_t>::max(); ++i) {
        if (Checklists[i].Inuse == 0) {
            current_checklist_index = int16_t(i);
            return true;
        }
    }
    return add_checklist_slot();
}

QString Core::lookup_symbol_by_name(const QString& name) const {
    for (int32_t i = maxSummarydata_index(); i >= 0; --i) {
        const SummaryEntry& e = SummaryData[i];
        if (!e.symbol.isEmpty() && trim_blanks(e.security).compare(name, Qt::CaseInsensitive) == 0)
            return trim_blanks(e.symbol);
    }
    return QString();
}

} // namespace qb

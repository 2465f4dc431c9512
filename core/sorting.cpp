#include "core/sorting.h"

#include "core/codepage.h"
#include "core/core.h"
#include "core/text_helpers.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <numeric>
#include <type_traits>
#include <utility>
#include <vector>

namespace qb {
namespace {

template <class T>
bool is_nan(const T& v) {
    if constexpr (std::is_floating_point_v<T>) return std::isnan(v);
    else return false;
}

// An entry as the passes see it: its keys beside its place in the table, so that a pass
// reads its chains in order instead of reaching into every entry it compares.
template <class Key, class Tie>
struct Item {
    Key key;
    Tie tie;
    int32_t index;
    bool used;
};

template <class Key, class Tie>
bool follows(const Item<Key, Tie>& a, const Item<Key, Tie>& b) {
    if (a.used != b.used) return !a.used;
    if (a.key > b.key) return true;
    return a.key == b.key && a.tie > b.tie;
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
template <class Key, class Tie>
struct ChainSorter {
    using It = typename std::vector<Item<Key, Tie>>::iterator;
    std::vector<Item<Key, Tie>> in_use_part, free_part;

    // Sorts [from, to) by key and then each run of equal keys by tie, or by tie alone.
    template <bool by_key>
    static void sort_runs(It from, It to) {
        auto field = [](const Item<Key, Tie>& i) {
            if constexpr (by_key) return i.key;
            else return i.tie;
        };
        while (from != to) {
            auto barrier = std::find_if(from, to, [&](const auto& i) { return is_nan(field(i)); });
            std::stable_sort(from, barrier, [&](const auto& a, const auto& b) { return field(a) < field(b); });
            if constexpr (by_key) {
                for (auto run = from; run != barrier;) {
                    auto run_end = std::find_if(run, barrier, [&](const auto& i) { return !(i.key == run->key); });
                    sort_runs<false>(run, run_end);
                    run = run_end;
                }
            }
            if (barrier == to) break;
            from = barrier + 1;
        }
    }

    // Every chain of places g apart in items[0..n].
    void sort_chains(std::vector<Item<Key, Tie>>& items, int32_t g) {
        const int32_t n = int32_t(items.size()) - 1;
        for (int32_t first = 0; first < g && first <= n; ++first) {
            in_use_part.clear();
            free_part.clear();
            for (int32_t p = first; p <= n; p += g) (items[p].used ? in_use_part : free_part).push_back(items[p]);
            sort_runs<true>(in_use_part.begin(), in_use_part.end());
            sort_runs<true>(free_part.begin(), free_part.end());
            int32_t p = first;
            for (const auto* part : {&in_use_part, &free_part})
                for (const auto& item : *part) {
                    items[p] = item;
                    p += g;
                }
        }
    }
};

// One pass of the shell sort: an insertion sort of the chains of places g apart in
// at[0..n], swapping while the item at the lower place follows the one at the higher.
// Returns false when it has spent its swaps, leaving the chains as far as they got.
template <class Key, class Tie>
bool insertion_pass(Item<Key, Tie>* at, int32_t n, int32_t g, int64_t swaps) {
    for (int32_t i = g; i <= n; ++i) {
        if (!follows(at[i - g], at[i])) continue;  // nothing moves, as mostly
        const Item<Key, Tie> moving = at[i];
        int32_t hole = i;
        do {
            at[hole] = at[hole - g];
            hole -= g;
            if (--swaps == 0) {
                at[hole] = moving;
                return false;
            }
        } while (hole >= g && follows(at[hole - g], moving));
        at[hole] = moving;
    }
    return true;
}

// The shell sort over positions 0..n, with the gaps n/2, n/4, ..., 1. An ordinary table
// takes few swaps a pass, fewer than any sort of the chains would cost, but for some
// tables they grow with the square of a chain: a pass that has swapped 2 n log2(chain
// length) times (an ordinary journal's take a quarter of that at most) hands its chains,
// as far as it got, to sort_chains.
template <class Key, class Tie>
void shell_sort(std::vector<Item<Key, Tie>>& items) {
    const int32_t n = int32_t(items.size()) - 1;
    int32_t g = n / 2;
    if (n >= 1 && g == 0) g = 1;
    ChainSorter<Key, Tie> sorter;
    while (g >= 1) {
        const auto chain_length = uint32_t(n / g + 1);
        if (!insertion_pass(items.data(), n, g, 2 * int64_t(n + 1) * std::bit_width(chain_length)))
            sorter.sort_chains(items, g);
        g /= 2;
    }
}

// key_of(i) and tie_of(i) give the keys of entry i.
template <class KeyOf, class TieOf>
void sort_by(QVector<SummaryEntry>& data, KeyOf key_of, TieOf tie_of) {
    using Key = decltype(key_of(0));
    using Tie = decltype(tie_of(0));
    std::vector<Item<Key, Tie>> items(size_t(data.size()));
    for (int32_t i = 0; i < int32_t(items.size()); ++i)
        items[size_t(i)] = {key_of(i), tie_of(i), i, data[i].Inuse == kTrue};
    shell_sort(items);
    // Move the records into place cycle by cycle: no second table of records.
    const auto n = int32_t(items.size());
    std::vector<bool> placed(static_cast<size_t>(n));
    auto from = [&](int32_t k) { return items[size_t(k)].index; };
    for (int32_t s = 0; s < n; ++s) {
        if (placed[size_t(s)] || from(s) == s) continue;
        SummaryEntry held = std::move(data[s]);
        int32_t k = s;
        while (from(k) != s) {
            data[k] = std::move(data[from(k)]);
            placed[size_t(k)] = true;
            k = from(k);
        }
        data[k] = std::move(held);
        placed[size_t(k)] = true;
    }
}

} // namespace

uint64_t sort_text_hash(QStringView text) {
    const auto* p = reinterpret_cast<const char16_t*>(text.utf16());
    qsizetype left = text.size();
    uint64_t h = 0x9e3779b97f4a7c15u ^ uint64_t(left);
    for (; left >= 4; p += 4, left -= 4) {
        uint64_t word;
        std::memcpy(&word, p, sizeof word);
        h = (h ^ word) * 0xff51afd7ed558ccdu;
        h ^= h >> 32;
    }
    for (; left > 0; ++p, --left) h = ((h ^ *p) * 0x9e3779b97f4a7c15u) ^ (h >> 29);
    h = (h ^ (h >> 33)) * 0xc4ceb9fe1a85ec53u;
    return h ^ (h >> 33);
}

namespace {

// A column's distinct texts, each found again through a hash of its own (with a
// QHash<QString> a sorted table of 10,000 entries took four times as long to sort). A
// look-up gives up after a few places and takes its text for a new one: that costs time
// only, as the ranks join equal texts again, so texts made to collide cost n log n.
class DistinctTexts {
public:
    std::vector<QString> texts;

    int32_t id_of(const QString& text) {
        const uint64_t h = sort_text_hash(text);
        size_t at = size_t(h) & mask;
        for (int probe = 0; probe < kProbes; ++probe, at = (at + 1) & mask) {
            const int32_t id = places[at];
            if (id < 0) {
                const int32_t fresh = add(text, h);
                places[at] = fresh;
                if (texts.size() * 2 > places.size()) grow();
                return fresh;
            }
            if (hashes[size_t(id)] == h && texts[size_t(id)] == text) return id;
        }
        return add(text, h);
    }

private:
    static constexpr int kProbes = 16;
    std::vector<int32_t> places = std::vector<int32_t>(1024, -1);
    size_t mask = 1023;
    std::vector<uint64_t> hashes;

    int32_t add(const QString& text, uint64_t h) {
        texts.push_back(text);
        hashes.push_back(h);
        return int32_t(texts.size()) - 1;
    }

    void place(int32_t id) {
        size_t at = size_t(hashes[size_t(id)]) & mask;
        for (int probe = 0; probe < kProbes; ++probe, at = (at + 1) & mask) {
            if (places[at] < 0) {
                places[at] = id;
                return;
            }
        }
    }

    void grow() {
        places.assign(places.size() * 2, -1);
        mask = places.size() - 1;
        for (int32_t id = 0; id < int32_t(texts.size()); ++id) place(id);
    }
};

// QString::toLower, without its look-ups for a text of ASCII.
QString lower_cased(const QString& text) {
    const auto* p = reinterpret_cast<const char16_t*>(text.utf16());
    const qsizetype n = text.size();
    qsizetype first = 0;
    while (first < n && p[first] < 0x80 && !(p[first] >= u'A' && p[first] <= u'Z')) ++first;
    if (first == n) return text;
    for (qsizetype k = first; k < n; ++k)
        if (p[k] >= 0x80) return text.toLower();
    QString lower = text;
    char16_t* q = reinterpret_cast<char16_t*>(lower.data());
    for (qsizetype k = first; k < n; ++k)
        if (q[k] >= u'A' && q[k] <= u'Z') q[k] = char16_t(q[k] + (u'a' - u'A'));
    return lower;
}

// The rank of each entry's lower-cased text among all of them: equal texts share one, a
// greater text has a greater one. A journal repeats a few names over and over: each
// distinct text is lower-cased and compared once, and the passes compare numbers.
template <class TextOf>
std::vector<int32_t> text_ranks(const QVector<SummaryEntry>& data, TextOf text_of) {
    DistinctTexts distinct;
    std::vector<int32_t> ids(size_t(data.size()));
    for (qsizetype i = 0; i < data.size(); ++i) ids[size_t(i)] = distinct.id_of(text_of(data[i]));
    std::vector<QString> lowered(distinct.texts.size());
    for (size_t d = 0; d < lowered.size(); ++d) lowered[d] = lower_cased(distinct.texts[d]);
    std::vector<int32_t> by_text(lowered.size());
    std::iota(by_text.begin(), by_text.end(), 0);
    std::sort(by_text.begin(), by_text.end(), [&](int32_t a, int32_t b) { return lowered[size_t(a)] < lowered[size_t(b)]; });
    std::vector<int32_t> rank(lowered.size());
    int32_t r = -1;
    for (size_t k = 0; k < by_text.size(); ++k) {
        if (k == 0 || lowered[size_t(by_text[k - 1])] < lowered[size_t(by_text[k])]) ++r;
        rank[size_t(by_text[k])] = r;
    }
    for (int32_t& id : ids) id = rank[size_t(id)];
    return ids;
}

// The name of the first completed block, as written.
QString first_checklist_name(const SummaryEntry& entry) {
    for (const EntryChecklist& blk : entry.checklist)
        if (blk.completed == kTrue) return blk.name;
    return QString();
}

} // namespace

QString first_checklist_name_lower(const SummaryEntry& entry) { return first_checklist_name(entry).toLower(); }

QString entry_topic_text(const SummaryEntry& entry) {
    if (entry.web.present == kTrue) return entry.web.reference_name;
    if (entry.file.present == kTrue)
        return entry.web.reference_name.isEmpty() ? file_name_from_path(entry.file.path) : entry.web.reference_name;
    return QString();
}

void sort_summary_data(QVector<SummaryEntry>& data, int32_t key) {
    const QVector<SummaryEntry>& table = data;
    auto date = [&](int32_t i) { return table[i].entry_date; };
    auto by_text = [&](auto text_of) {
        const std::vector<int32_t> rank = text_ranks(data, text_of);
        sort_by(data, [&](int32_t i) { return rank[size_t(i)]; }, date);
    };
    switch (key) {
    case sort_date: sort_by(data, date, [&](int32_t i) { return table[i].file_idx; }); break;
    case sort_security: by_text([](const SummaryEntry& e) { return e.security; }); break;
    case sort_transaction: by_text([](const SummaryEntry& e) { return e.transaction; }); break;
    case sort_price: sort_by(data, [&](int32_t i) { return table[i].price; }, date); break;
    case sort_checklist: by_text(first_checklist_name); break;
    case sort_topic: by_text(entry_topic_text); break;
    case sort_order_added: // no tie: the same for every entry
        sort_by(data, [&](int32_t i) { return table[i].file_idx; }, [](int32_t) { return int32_t(0); });
        break;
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

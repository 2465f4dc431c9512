// find_quoted: where keys between quotes first stand in a quote reply, in any case, the
// reply read once for all of them.
//
// No character but '"' is a quote in any case, so a key "A"B" can only stand where the
// texts between quotes that follow each other are A and B. The reply is read from quote to
// quote; each text between two quotes is folded and looked up among the keys' own texts,
// and the keys, as sequences of those texts, are matched all at once (Aho-Corasick over
// the texts). Every character of a well-formed reply is read about once, whatever the keys.
#include "core/market_fetch.h"

#include <QHashSeed>
#include <algorithm>
#include <bit>
#include <string>
#include <vector>

namespace qb {
namespace {

// The simple case folding QString's case-insensitive search compares by, one code point at
// a time. A code point and its folding are both in the basic plane or both beyond it, so a
// well-formed text and its folding are as long.
inline char32_t folded(char32_t c) {
    if (c < 0x80) return c - U'A' < 26 ? c + 32 : c;
    return QChar::toCaseFolded(c);
}

// A polynomial hash modulo 2^61 - 1, with a base of this process's own: texts cannot be
// chosen to fall on one another.
constexpr quint64 kPrime = (quint64(1) << 61) - 1;

inline quint64 hash_step(quint64 h, char16_t c, quint64 base) {
    const unsigned __int128 m = static_cast<unsigned __int128>(h) * base;
    quint64 r = (quint64(m) & kPrime) + quint64(m >> 61);
    r = (r & kPrime) + (r >> 61) + c + 1;
    return r >= kPrime ? r - kPrime : r;
}

// Folds the well-formed text[0, length) into out; returns the folding's hash.
inline quint64 fold_into(const char16_t* text, qsizetype length, char16_t* out, quint64 base) {
    quint64 h = 0;
    for (qsizetype i = 0; i < length; ++i) {
        const char16_t c = text[i];
        if (!QChar::isHighSurrogate(c)) {
            out[i] = char16_t(folded(c));
        } else {
            const char32_t f = folded(QChar::surrogateToUcs4(c, text[i + 1]));
            out[i] = QChar::highSurrogate(f);
            h = hash_step(h, out[i], base);
            out[++i] = QChar::lowSurrogate(f);
        }
        h = hash_step(h, out[i], base);
    }
    return h;
}

// Ids by a 64-bit hash, by open addressing; ids of equal hashes are told apart by the caller.
class IdTable {
public:
    template <class Same>
    int find(quint64 h, Same same) const {
        if (slots_.empty()) return -1;
        for (size_t s = spread(h); slots_[s].id >= 0; s = (s + 1) & (slots_.size() - 1))
            if (slots_[s].hash == h && same(slots_[s].id)) return slots_[s].id;
        return -1;
    }
    void insert(quint64 h, int id) {
        if (2 * (count_ + 1) > slots_.size()) {
            std::vector<Slot> old(std::max<size_t>(16, 2 * slots_.size()));
            old.swap(slots_);
            bits_ = std::countr_zero(slots_.size());
            for (const Slot& slot : old)
                if (slot.id >= 0) put(slot);
        }
        put(Slot{h, id});
        ++count_;
    }

private:
    struct Slot {
        quint64 hash = 0;
        int id = -1;
    };
    size_t spread(quint64 h) const { return size_t((h * 0x9E3779B97F4A7C15u) >> (64 - bits_)); }
    void put(const Slot& slot) {
        size_t s = spread(slot.hash);
        while (slots_[s].id >= 0) s = (s + 1) & (slots_.size() - 1);
        slots_[s] = slot;
    }
    std::vector<Slot> slots_;
    size_t count_ = 0;
    int bits_ = 0;
};

// The keys' texts between their quotes, folded, each once, with how many keys not found
// yet hold each: a text that no such key holds is passed over like any other.
class Pieces {
public:
    Pieces() : base_((quint64(QHashSeed::globalSeed()) ^ 0x9E3779B97F4A7C15u) % (kPrime - 2) + 2) {}

    int add(QStringView text) {
        std::u16string f(size_t(text.size()), u'\0');
        const quint64 h = fold_into(text.utf16(), text.size(), f.data(), base_);
        if (const int id = ids_.find(h, [&](int id) { return texts_[size_t(id)] == f; }); id >= 0) return id;
        const int id = int(texts_.size());
        texts_.push_back(std::move(f));
        ids_.insert(h, id);
        wanted_.push_back(0);
        return id;
    }
    void want(int id, int change) {
        const size_t length = texts_[size_t(id)].size();
        if (of_length_.size() <= length) {
            of_length_.resize(length + 1);
            buffer_.resize(length + 1);
        }
        if (wanted_[size_t(id)] == 0) ++of_length_[length];
        wanted_[size_t(id)] += change;
        if (wanted_[size_t(id)] == 0) --of_length_[length];
    }
    // The wanted text that the well-formed text[0, length) is in any case; -1 for none.
    int find(const char16_t* text, qsizetype length) {
        if (size_t(length) >= of_length_.size() || of_length_[size_t(length)] == 0) return -1;
        const char16_t* f = buffer_.data();
        const quint64 h = fold_into(text, length, buffer_.data(), base_);
        const int id = ids_.find(h, [&](int id) {
            const std::u16string& t = texts_[size_t(id)];
            if (t.size() != size_t(length)) return false;
            for (qsizetype i = 0; i < length; ++i)
                if (t[size_t(i)] != f[i]) return false;
            return true;
        });
        return id >= 0 && wanted_[size_t(id)] > 0 ? id : -1;
    }
    int count() const { return int(texts_.size()); }

private:
    quint64 base_;
    std::vector<std::u16string> texts_;
    IdTable ids_;
    std::vector<int> wanted_;         // by text: keys not found yet that hold it
    std::vector<qsizetype> of_length_;  // wanted texts of each length
    std::vector<char16_t> buffer_;
};

// The keys as sequences of texts: a tree of their beginnings, with a link from each node
// to the longest end of it that begins a key too.
struct Node {
    int fail = 0;
    int depth = 0;
    bool seen = false;  // reached once: every key at it and along its links was found then
    QList<int> keys;
    std::vector<std::pair<int, int>> children;  // text, node
};

class KeyTree {
public:
    explicit KeyTree(int texts) : from_root_(size_t(texts), 0), nodes_(1) {}

    void add(const QList<int>& texts, int key) {
        int node = 0;
        for (const int t : texts) {
            int child = next(node, t);
            if (!child) {
                child = int(nodes_.size());
                const int depth = nodes_[size_t(node)].depth + 1;
                nodes_.push_back(Node{0, depth, false, {}, {}});
                nodes_[size_t(node)].children.emplace_back(t, child);
                if (node == 0) from_root_[size_t(t)] = child;
                else deeper_.insert(edge(node, t), child);
            }
            node = child;
        }
        nodes_[size_t(node)].keys.append(key);
    }
    void link() {
        std::vector<int> order;
        for (const auto& [t, child] : nodes_[0].children) order.push_back(child);
        for (size_t i = 0; i < order.size(); ++i) {
            const int node = order[i];
            for (const auto& [t, child] : nodes_[size_t(node)].children) {
                int f = nodes_[size_t(node)].fail;
                while (f && !next(f, t)) f = nodes_[size_t(f)].fail;
                nodes_[size_t(child)].fail = next(f, t);
                order.push_back(child);
            }
        }
    }
    // The node after node on text t.
    int step(int node, int t) const {
        while (node && !next(node, t)) node = nodes_[size_t(node)].fail;
        return next(node, t);
    }
    Node& operator[](int node) { return nodes_[size_t(node)]; }

private:
    static quint64 edge(int node, int t) { return quint64(uint(node)) << 32 | uint(t); }
    int next(int node, int t) const {
        if (node == 0) return from_root_[size_t(t)];
        if (nodes_[size_t(node)].children.empty()) return 0;
        return std::max(0, deeper_.find(edge(node, t), [](int) { return true; }));
    }

    std::vector<int> from_root_;
    IdTable deeper_;  // the children of the other nodes, by node and text
    std::vector<Node> nodes_;
};

} // namespace

QList<qsizetype> find_quoted(const QString& reply, const QStringList& keys) {
    QList<qsizetype> found(keys.size(), -1);
    Pieces pieces;
    QList<QList<int>> texts_of(keys.size());
    QList<int> searched;  // keys this reading cannot look for, each searched on its own
    qsizetype left = 0;
    size_t longest = 1;  // the most texts in a key
    for (int i = 0; i < keys.size(); ++i) {
        const QString& key = keys[i];
        // QString compares a text that is not well-formed UTF-16 otherwise.
        if (key.size() < 2 || key.front() != u'"' || key.back() != u'"' || !QStringView(key).isValidUtf16()) {
            searched << i;
            continue;
        }
        const QStringView inner = QStringView(key).sliced(1, key.size() - 2);
        qsizetype from = 0;
        for (qsizetype quote; (quote = inner.indexOf(u'"', from)) >= 0; from = quote + 1)
            texts_of[i] << pieces.add(inner.sliced(from, quote - from));
        texts_of[i] << pieces.add(inner.sliced(from));
        longest = std::max(longest, size_t(texts_of[i].size()));
        ++left;
    }
    KeyTree tree(pieces.count());
    for (int i = 0; i < keys.size(); ++i) {
        if (texts_of[i].isEmpty()) continue;
        tree.add(texts_of[i], i);
        for (const int t : texts_of[i]) pieces.want(t, 1);
    }
    tree.link();
    // Where the last texts began, by their count: a key stands at its first text's quote.
    size_t ring = 1;
    while (ring < longest) ring *= 2;
    std::vector<qsizetype> began(ring);
    const char16_t* const all = QStringView(reply).utf16();
    const qsizetype n = reply.size();
    qsizetype q = QStringView(reply).indexOf(u'"');
    int node = 0;
    for (size_t count = 0; q >= 0 && left > 0; ++count) {
        qsizetype next = q + 1;
        bool well_formed = true;
        for (; next < n && all[next] != u'"'; ++next) {
            if (!QChar::isSurrogate(all[next])) continue;
            if (!QChar::isHighSurrogate(all[next]) || next + 1 >= n || !QChar::isLowSurrogate(all[next + 1])) {
                well_formed = false;
                break;
            }
            ++next;
        }
        // Every key found so far stands before this text. QString looks for the others.
        if (!well_formed) {
            for (int i = 0; i < keys.size(); ++i)
                if (found[i] < 0 && !texts_of[i].isEmpty()) searched << i;
            break;
        }
        if (next >= n) break;
        const int text = pieces.find(all + q + 1, next - q - 1);
        node = text < 0 ? 0 : tree.step(node, text);
        began[count & (ring - 1)] = q;
        for (int at = node; at && !tree[at].seen; at = tree[at].fail) {
            Node& reached = tree[at];
            reached.seen = true;
            for (const int i : reached.keys) {
                found[i] = began[(count + 1 - size_t(reached.depth)) & (ring - 1)];
                --left;
                for (const int t : texts_of[i]) pieces.want(t, -1);
            }
        }
        q = next;
    }
    for (const int i : searched) found[i] = reply.indexOf(keys[i], 0, Qt::CaseInsensitive);
    return found;
}

} // namespace qb

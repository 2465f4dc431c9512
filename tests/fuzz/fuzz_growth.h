#pragma once
// A large input kept small: an input may end in the line "--qb-grow AT PIECE TOTAL", and
// then stands for what comes before that line with its PIECE bytes at AT repeated in
// their place until it is TOTAL bytes long (never more than the target's largest input).
// fuzz_grow.cpp writes such lines; every target reads its input through grown_input, in
// the fuzzer as in the replays, so that a reply of a million lines is fuzzed, kept in the
// corpus and, when it finds a fault, kept in tests/fuzz/regression as a few hundred bytes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace qb::fuzz {

inline constexpr char kGrowLine[] = "\n--qb-grow ";

// The largest input a grown one may become: the fuzzer's -max_len (fuzz_grow.cpp sets it),
// else the largest of all the targets'.
inline size_t g_largest_input = size_t(64) << 20;

struct Growth {
    size_t body = 0;  // the bytes before the line
    size_t at = 0, piece = 0, total = 0;
};

// The growth an input ends in; false when it ends in none (or in one that does not fit).
inline bool growth_of(const uint8_t* data, size_t size, Growth& g) {
    const size_t marker = sizeof kGrowLine - 1;
    if (size < marker + 6 || data[size - 1] != '\n') return false;
    // The line is short: look for it in the last 80 bytes only.
    const size_t from = size > 80 ? size - 80 : 0;
    size_t start = std::string::npos;
    for (size_t i = size - marker; i + 1 > from && i != std::string::npos; --i)
        if (std::memcmp(data + i, kGrowLine, marker) == 0) {
            start = i;
            break;
        }
    if (start == std::string::npos) return false;
    size_t numbers[3] = {0, 0, 0};
    size_t i = start + marker;
    for (int k = 0; k < 3; ++k) {
        if (k > 0 && data[i++] != ' ') return false;
        const size_t first = i;
        while (i < size - 1 && data[i] >= '0' && data[i] <= '9' && i - first < 12) numbers[k] = numbers[k] * 10 + (data[i++] - '0');
        if (i == first) return false;
    }
    if (i != size - 1) return false;
    g = Growth{start, numbers[0], numbers[1], numbers[2]};
    return g.piece > 0 && g.at + g.piece <= g.body && g.total <= g_largest_input;
}

// The input a target reads: the bytes as given, or grown as their last line says.
class GrownInput {
public:
    GrownInput(const uint8_t* data, size_t size) : data_(data), size_(size) {
        Growth g;
        if (!growth_of(data, size, g)) return;
        const size_t copies = g.total > g.body ? (g.total - g.body) / g.piece : 0;
        const size_t run = g.piece * (copies + 1);  // the piece and its copies
        grown_.resize(g.body - g.piece + run);
        uint8_t* out = grown_.data();
        std::memcpy(out, data, g.at + g.piece);
        // The run doubles with each copy of what it holds so far.
        for (size_t filled = g.piece; filled < run;) {
            const size_t more = std::min(filled, run - filled);
            std::memcpy(out + g.at + filled, out + g.at, more);
            filled += more;
        }
        std::memcpy(out + g.at + run, data + g.at + g.piece, g.body - g.at - g.piece);
        data_ = grown_.data();
        size_ = grown_.size();
    }
    const uint8_t* data() const { return data_; }
    size_t size() const { return size_; }

private:
    std::vector<uint8_t> grown_;
    const uint8_t* data_;
    size_t size_;
};

} // namespace qb::fuzz

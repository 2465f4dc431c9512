// Linked into every libFuzzer program (not into the replays): libFuzzer's own changes make
// an input a few bytes longer at a time, so a reader's cost per byte, which shows only in
// an input near its reader's limit (a reply of a million short lines, a line of a million
// fields), is never tried. Here one input in sixteen gets a growth line (fuzz_growth.h):
// a piece of it is to be repeated in its place, either any piece of up to 128 bytes or
// the end of a line with its line feed, mostly a few bytes (a million short lines), until
// the input is mostly the target's largest (-max_len), else of a size spread evenly on a
// log scale. libFuzzer's changes go to the bytes before the line, so a grown input stays
// grown while it changes; one in sixteen loses its line again.
#include "fuzz_growth.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>
#include <string>

using qb::fuzz::g_largest_input;
using qb::fuzz::Growth;

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t max_size);

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    for (int i = 1; i < *argc; ++i)
        if (std::strncmp((*argv)[i], "-max_len=", 9) == 0) g_largest_input = std::strtoull((*argv)[i] + 9, nullptr, 10);
    return 0;
}

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t max_size, unsigned int seed) {
    std::minstd_rand random(seed);
    Growth g;
    const bool had_line = qb::fuzz::growth_of(data, size, g);
    std::string line;
    size_t at = 0, piece = 0, total = 0;
    if (had_line) {
        at = g.at;
        piece = g.piece;
        total = g.total;
        size = g.body;
    }
    const size_t room = 64;  // for the line
    if (max_size <= room) return LLVMFuzzerMutate(data, size, max_size);
    // An input at the limit gives up its last bytes for the line: handed more than its
    // limit, libFuzzer's changes could only take bytes away.
    size = LLVMFuzzerMutate(data, std::min(size, max_size - room), max_size - room);
    const unsigned choice = random() % 16;
    if (choice == 0 && size > 0) {
        piece = 1 + random() % std::min<size_t>(128, size);
        at = random() % (size - piece + 1);
        if (random() % 2) {
            const auto* end = static_cast<const uint8_t*>(std::memchr(data + at, '\n', size - at));
            if (end) {
                const size_t line_end = size_t(end - data);
                size_t line_start = line_end;
                while (line_start > 0 && data[line_start - 1] != '\n') --line_start;
                // Mostly a few bytes: the shorter the lines, the more of them.
                piece = 1 + random() % std::min<size_t>(random() % 4 ? 8 : 64, line_end - line_start + 1);
                at = line_end + 1 - piece;
            }
        }
        total = g_largest_input;
        if (random() % 4 == 0 && g_largest_input > size * 2) {
            std::uniform_real_distribution<double> scale(std::log(double(size) * 2), std::log(double(g_largest_input)));
            total = std::min(g_largest_input, size_t(std::exp(scale(random))));
        }
    } else if (choice == 1 || !had_line || at + piece > size) {
        return size;
    }
    line = qb::fuzz::kGrowLine + std::to_string(at) + ' ' + std::to_string(piece) + ' ' + std::to_string(total) + '\n';
    if (size + line.size() > max_size) return size;
    std::memcpy(data + size, line.data(), line.size());
    return size + line.size();
}

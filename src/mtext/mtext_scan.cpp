#include "mtext/mtext_scan.h"

#include <algorithm>

#include "mtext/mtext_escape.h"

namespace tvr::scan {
namespace {

// Marks the lanes of four units that the escaping pass must look at on its own: a backslash, a
// brace or a placeholder. Only the lowest mark is sure to be true (see word::below).
std::uint64_t specialLanes(std::uint64_t units) {
    return word::equal(units, u'\\') | word::equal(units, u'{') | word::equal(units, u'}') |
           word::below(units, kEscapedRightBrace + 1);
}

}  // namespace

Escaped escapeAndMatchBraces(const char16_t* in, std::size_t size, char16_t* out,
                             std::size_t* closeAt, std::size_t* open) {
    std::size_t length = 0;
    std::size_t opened = 0;
    std::size_t deepest = 0;
    bool placeholders = false;
    std::size_t i = 0;
    while (i < size) {
        if constexpr (word::kUsable) {
            // Ordinary units are copied as they are, four at a time, up to the first unit that
            // must be looked at on its own. Every unit is read before it is written over, and
            // nothing is written ahead of what is still to be read.
            while (i + 4 <= size) {
                const std::uint64_t units = word::load(in + i);
                const std::uint64_t marks = specialLanes(units);
                if (marks == 0) {
                    word::store(out + length, units);
                    i += 4;
                    length += 4;
                    continue;
                }
                for (std::size_t lane = word::firstLane(marks); lane > 0; --lane) {
                    out[length++] = in[i++];
                }
                break;
            }
            if (i == size) break;
        }
        // Then unit by unit up to and including the next ordinary unit, so that a run of braces
        // (contents nested deep) does not pay for a four-unit test at each of them.
        bool special = true;
        while (special && i < size) {
            char16_t c = in[i];
            if (c == u'\\') {
                if (i + 1 < size) {
                    if (const char16_t placeholder = escapedPair(in[i + 1])) {
                        c = placeholder;
                        ++i;
                    }
                }
            } else if (c == u'{') {
                closeAt[length] = kNone;
                open[opened++] = length;
                deepest = std::max(deepest, opened);
            } else if (c == u'}') {
                if (opened > 0) closeAt[open[--opened]] = length;
            } else {
                special = c <= kEscapedRightBrace;
            }
            placeholders = placeholders || c <= kEscapedRightBrace;
            out[length++] = c;
            ++i;
        }
    }
    return {length, deepest, placeholders};
}

}  // namespace tvr::scan

#include "mtext/mtext_scan.h"

#include <algorithm>
#include <bit>

#include "mtext/mtext_escape.h"

namespace tvr::scan {
namespace {

// Whether the escaping pass must look at `c` on its own: a backslash, a brace or a placeholder.
bool isSpecial(char16_t c) {
    return c == u'\\' || c == u'{' || c == u'}' || c <= kEscapedRightBrace;
}

#if TVR_SCAN_SSE2
// Marks (two bits per unit) the special units of eight.
unsigned specialMarks(__m128i units) {
    const __m128i backslash = _mm_set1_epi16(static_cast<short>(u'\\'));
    const __m128i leftBrace = _mm_set1_epi16(static_cast<short>(u'{'));
    const __m128i rightBrace = _mm_set1_epi16(static_cast<short>(u'}'));
    const __m128i lastPlaceholder = _mm_set1_epi16(static_cast<short>(kEscapedRightBrace));
    // A unit at most the last placeholder saturates to 0 when that is subtracted.
    const __m128i special = _mm_or_si128(
        _mm_or_si128(_mm_cmpeq_epi16(units, backslash), _mm_cmpeq_epi16(units, leftBrace)),
        _mm_or_si128(_mm_cmpeq_epi16(units, rightBrace),
                     _mm_cmpeq_epi16(_mm_subs_epu16(units, lastPlaceholder), _mm_setzero_si128())));
    return static_cast<unsigned>(_mm_movemask_epi8(special));
}

__m128i load8(const char16_t* units) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(units));
}
#else
// Marks the special units of four. Only the lowest mark is sure to be true (see word::below).
std::uint64_t specialLanes(std::uint64_t units) {
    return word::equal(units, u'\\') | word::equal(units, u'{') | word::equal(units, u'}') |
           word::below(units, kEscapedRightBrace + 1);
}
#endif

// The index of the first special unit in units[i, size), or `size`. The unit at `i` is tested
// first on its own, so that a run of braces (contents nested deep) costs little per brace.
inline std::size_t nextSpecial(const char16_t* units, std::size_t i, std::size_t size) {
    if (i == size || isSpecial(units[i])) return i;
    ++i;
#if TVR_SCAN_SSE2
    for (; i + 8 <= size; i += 8) {
        const unsigned marks = specialMarks(load8(units + i));
        if (marks != 0) return i + static_cast<std::size_t>(std::countr_zero(marks)) / 2;
    }
    if (i < size && size >= 8) {
        // The last eight units, of which those before `i` are already known to be ordinary.
        const std::size_t last = size - 8;
        const unsigned marks = specialMarks(load8(units + last)) >> (2 * (i - last));
        return marks != 0 ? i + static_cast<std::size_t>(std::countr_zero(marks)) / 2 : size;
    }
#else
    if constexpr (word::kUsable) {
        for (; i + 4 <= size; i += 4) {
            const std::uint64_t marks = specialLanes(word::load(units + i));
            if (marks != 0) return i + word::firstLane(marks);
        }
    }
#endif
    for (; i < size; ++i) {
        if (isSpecial(units[i])) return i;
    }
    return size;
}

}  // namespace

std::size_t firstSpecial(const char16_t* units, std::size_t size) {
    return nextSpecial(units, 0, size);
}

Escaped escapeAndMatchBraces(char16_t* units, std::size_t size, std::size_t* closeAt,
                             std::size_t* open) {
    // units[i] is the next unit to read, units[length] the next to write: the two part only
    // after an escape pair, which most contents never hold, and until then nothing is moved.
    std::size_t length = 0;
    std::size_t opened = 0;
    std::size_t deepest = 0;
    bool placeholders = false;
    std::size_t i = 0;
    for (;;) {
        const std::size_t special = nextSpecial(units, i, size);
        if (length != i) std::copy(units + i, units + special, units + length);
        length += special - i;
        i = special;
        if (i == size) break;
        char16_t c = units[i];
        if (c == u'\\') {
            if (i + 1 < size) {
                if (const char16_t placeholder = escapedPair(units[i + 1])) {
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
        }
        placeholders = placeholders || c <= kEscapedRightBrace;
        units[length++] = c;
        ++i;
    }
    return {length, deepest, placeholders};
}

}  // namespace tvr::scan

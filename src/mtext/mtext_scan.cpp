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

#if TVR_SCAN_SSE2
// Marks in `marks` the units of sixteen (eight in each of `a` and `b`) from `skip` on, and
// places them from bit `at` on. The units are packed into bytes first: a unit up to U+007F keeps
// its value, every other one becomes 0x7F or 0x80, none of which is looked for.
inline void markSixteen(Marks& marks, __m128i& low, __m128i a, __m128i b, unsigned skip,
                        std::size_t at) {
    const __m128i bytes = _mm_packs_epi16(a, b);
    const auto bits = [&](char16_t c) {
        const __m128i wanted = _mm_set1_epi8(static_cast<char>(c));
        const auto found = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, wanted)));
        return std::uint64_t{found >> skip} << at;
    };
    marks.leftBraces |= bits(u'{');
    marks.rightBraces |= bits(u'}');
    marks.backslashes |= bits(u'\\');
    marks.semicolons |= bits(u';');
    // A byte at most the last placeholder saturates to 0 when that is subtracted.
    const __m128i lastPlaceholder = _mm_set1_epi8(static_cast<char>(kEscapedRightBrace));
    low = _mm_or_si128(low,
                       _mm_cmpeq_epi8(_mm_subs_epu8(bytes, lastPlaceholder), _mm_setzero_si128()));
}
#endif

}  // namespace

Marks markUnits(const char16_t* units, std::size_t size) {
    Marks marks{};
#if TVR_SCAN_SSE2
    __m128i low = _mm_setzero_si128();
    std::size_t i = 0;
    for (; i + 16 <= size; i += 16) {
        markSixteen(marks, low, load8(units + i), load8(units + i + 8), 0, i);
    }
    if (i < size) {
        if (size >= 16) {
            // The last sixteen units, of which those before `i` are marked already.
            const std::size_t last = size - 16;
            markSixteen(marks, low, load8(units + last), load8(units + last + 8),
                        static_cast<unsigned>(i - last), i);
        } else {
            // Fewer than sixteen units, padded with ordinary ones.
            alignas(16) char16_t padded[16];
            _mm_store_si128(reinterpret_cast<__m128i*>(padded), _mm_set1_epi16(u'a'));
            _mm_store_si128(reinterpret_cast<__m128i*>(padded + 8), _mm_set1_epi16(u'a'));
            std::copy(units, units + size, padded);
            markSixteen(marks, low, load8(padded), load8(padded + 8), 0, 0);
        }
    }
    marks.placeholders = _mm_movemask_epi8(low) != 0;
#else
    for (std::size_t i = 0; i < size; ++i) {
        const std::uint64_t bit = std::uint64_t{1} << i;
        switch (units[i]) {
            case u'{':
                marks.leftBraces |= bit;
                break;
            case u'}':
                marks.rightBraces |= bit;
                break;
            case u'\\':
                marks.backslashes |= bit;
                break;
            case u';':
                marks.semicolons |= bit;
                break;
            default:
                marks.placeholders = marks.placeholders || units[i] <= kEscapedRightBrace;
        }
    }
#endif
    return marks;
}

MarkSearch::MarkSearch(const Marks& marks)
    : leftBraces_(marks.leftBraces),
      backslashes_(marks.backslashes),
      semicolons_(marks.semicolons) {
    // The braces in order: each left brace waits on the stack for the right brace that closes it.
    std::uint8_t open[kMarkedUnits];
    std::size_t opened = 0;
    for (std::uint64_t braces = marks.leftBraces | marks.rightBraces; braces != 0;
         braces &= braces - 1) {
        const auto at = static_cast<std::uint8_t>(std::countr_zero(braces));
        if ((marks.leftBraces >> at & 1) != 0) {
            closeAt_[at] = kUnmatched;
            open[opened++] = at;
        } else if (opened > 0) {
            closeAt_[open[--opened]] = at;
        }
    }
}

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

// The scanning of scan.h with SSE2, sixteen units to a compare. Included by scan.h alone.
#pragma once

#include <emmintrin.h>

#include <cstddef>
#include <cstdint>

namespace tvr::scan {
namespace sse2 {

// Marks sixteen units (eight in each of `a` and `b`) into `marks` from bit `at` on, those from
// bit `from` on only. The units are packed into bytes first: a unit up to U+007F keeps its value,
// every other one becomes 0x7F or 0x80 (signed saturation), none of which is looked for.
inline void markSixteen(Marks& marks, __m128i a, __m128i b, std::size_t at, std::size_t from) {
    const __m128i bytes = _mm_packs_epi16(a, b);
    const auto bits = [&](__m128i found) {
        const std::uint64_t sixteen = static_cast<std::uint16_t>(_mm_movemask_epi8(found));
        return sixteen << at & ~std::uint64_t{0} << from;
    };
    const auto equal = [&](char c) { return bits(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(c))); };
    marks.leftBraces |= equal('{');
    marks.rightBraces |= equal('}');
    marks.backslashes |= equal('\\');
    marks.semicolons |= equal(';');
    // A byte at most 3 saturates to 0 when 3 is subtracted.
    marks.placeholders |=
        bits(_mm_cmpeq_epi8(_mm_subs_epu8(bytes, _mm_set1_epi8(3)), _mm_setzero_si128()));
}

// Whether any of sixteen units (eight in each of `a` and `b`) is one that plain() looks for.
inline bool anySpecial(__m128i a, __m128i b) {
    const __m128i bytes = _mm_packs_epi16(a, b);
    const auto equal = [&](char c) { return _mm_cmpeq_epi8(bytes, _mm_set1_epi8(c)); };
    const __m128i low = _mm_cmpeq_epi8(_mm_subs_epu8(bytes, _mm_set1_epi8(3)), _mm_setzero_si128());
    return _mm_movemask_epi8(_mm_or_si128(_mm_or_si128(equal('{'), equal('}')),
                                          _mm_or_si128(equal('\\'), low))) != 0;
}

inline __m128i load8(const char16_t* units) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(units));
}

}  // namespace sse2

[[gnu::always_inline]] inline Marks markBlock(const char16_t* units, std::size_t count) {
    Marks marks;
    std::size_t i = 0;
    for (; i + 16 <= count; i += 16) {
        sse2::markSixteen(marks, sse2::load8(units + i), sse2::load8(units + i + 8), i, i);
    }
    if (i == count) return marks;
    if (count >= 16) {
        // The last sixteen units, of which those before `i` are marked already.
        const std::size_t last = count - 16;
        sse2::markSixteen(marks, sse2::load8(units + last), sse2::load8(units + last + 8), last, i);
        return marks;
    }
    // Fewer than sixteen units: they are not worth putting together into a vector.
    return markEach(units, count);
}

inline bool plain(const char16_t* units, std::size_t count) {
    if (count < 16) return plainEach(units, count);
    std::size_t i = 0;
    for (; i + 16 <= count; i += 16) {
        if (sse2::anySpecial(sse2::load8(units + i), sse2::load8(units + i + 8))) return false;
    }
    // The last sixteen units, some of which may be looked at again.
    return i == count ||
           !sse2::anySpecial(sse2::load8(units + count - 16), sse2::load8(units + count - 8));
}

}  // namespace tvr::scan

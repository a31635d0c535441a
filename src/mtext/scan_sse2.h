// The scanning of scan.h with SSE2, sixteen units to a compare. Included by scan.h alone.
#pragma once

#include <emmintrin.h>

#include <cstddef>
#include <cstdint>

namespace tvr::scan {
namespace sse2 {

// Marks the units packed into `bytes` into `marks`, the sixteen bits of each mark placed by
// `place`. A unit up to U+007F is packed as its value, every other one as 0x7F or 0x80 (signed
// saturation), none of which is looked for. The bytes of the units at most U+0003 are set in
// `low`. A unit marked twice gets the same marks again.
template <class Place>
inline void markPacked(Marks& marks, __m128i& low, __m128i bytes, Place place) {
    const auto bits = [&](char c) {
        return place(static_cast<std::uint64_t>(
            static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(c))))));
    };
    marks.leftBraces |= bits('{');
    marks.rightBraces |= bits('}');
    marks.backslashes |= bits('\\');
    marks.semicolons |= bits(';');
    // A byte at most 3 saturates to 0 when 3 is subtracted.
    low = _mm_or_si128(low,
                       _mm_cmpeq_epi8(_mm_subs_epu8(bytes, _mm_set1_epi8(3)), _mm_setzero_si128()));
}

// Whether any of the units packed into `bytes` is one that plain() looks for.
inline bool anySpecial(__m128i bytes) {
    const auto equal = [&](char c) { return _mm_cmpeq_epi8(bytes, _mm_set1_epi8(c)); };
    const __m128i low = _mm_cmpeq_epi8(_mm_subs_epu8(bytes, _mm_set1_epi8(3)), _mm_setzero_si128());
    return _mm_movemask_epi8(_mm_or_si128(_mm_or_si128(equal('{'), equal('}')),
                                          _mm_or_si128(equal('\\'), low))) != 0;
}

inline __m128i load8(const char16_t* units) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(units));
}

// Sixteen units, eight from each of `a` and `b`, packed into bytes.
inline __m128i pack(const char16_t* a, const char16_t* b) {
    return _mm_packs_epi16(load8(a), load8(b));
}

}  // namespace sse2

[[gnu::always_inline]] inline Marks markBlock(const char16_t* units, std::size_t count) {
    // Fewer than eight units are not worth putting together into a vector.
    if (count < 8) return markEach(units, count);
    Marks marks;
    __m128i low = _mm_setzero_si128();
    std::size_t i = 0;
    for (; i + 16 <= count; i += 16) {
        sse2::markPacked(marks, low, sse2::pack(units + i, units + i + 8),
                         [i](std::uint64_t found) { return found << i; });
    }
    // The last units, some of them marked again.
    if (i < count && count >= 16) {
        const std::size_t last = count - 16;
        sse2::markPacked(marks, low, sse2::pack(units + last, units + last + 8),
                         [last](std::uint64_t found) { return found << last; });
    } else if (i < count) {
        // Eight to fifteen units: the first eight, and the last eight as the high half.
        const std::size_t last = count - 8;
        sse2::markPacked(marks, low, sse2::pack(units, units + last), [last](std::uint64_t found) {
            return (found & 0xFF) | (found >> 8) << last;
        });
    }
    marks.placeholder = _mm_movemask_epi8(low) != 0;
    return marks;
}

inline bool plain(const char16_t* units, std::size_t count) {
    if (count < 8) return plainEach(units, count);
    // Contents that are not plain mostly begin with a brace or a backslash.
    if (special(units[0])) return false;
    std::size_t i = 0;
    for (; i + 16 <= count; i += 16) {
        if (sse2::anySpecial(sse2::pack(units + i, units + i + 8))) return false;
    }
    // The last units, some of which may be looked at again.
    if (i == count) return true;
    const char16_t* const last = count >= 16 ? units + count - 16 : units;
    return !sse2::anySpecial(sse2::pack(last, units + count - 8));
}

}  // namespace tvr::scan

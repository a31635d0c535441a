// The scanning of byte_scan.h with SSE2, sixteen bytes to a compare. Included by byte_scan.h
// alone.
#pragma once

#include <emmintrin.h>

#include <cstdint>
#include <string_view>

namespace dxf::scan {
namespace sse2 {

inline __m128i load16(const char* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

inline unsigned bytesEqual(__m128i bytes, char c) {
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(c))));
}

}  // namespace sse2

inline std::uint64_t newlineBits(const char* p) {
    // A drawing streams through once, from the system's cache: asking for the bytes a little
    // ahead hides part of the wait for memory.
    __builtin_prefetch(p + 1024);
    std::uint64_t bits = 0;
    for (std::size_t i = 0; i < kBlock; i += 16) {
        bits |= std::uint64_t{sse2::bytesEqual(sse2::load16(p + i), '\n')} << i;
    }
    return bits;
}

inline bool shortPlainDecimal(std::string_view text) {
    if (text.size() > 16) return false;
    const __m128i bytes = sse2::load16(text.data());
    const auto digits = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_and_si128(_mm_cmpgt_epi8(bytes, _mm_set1_epi8('0' - 1)),
                                        _mm_cmplt_epi8(bytes, _mm_set1_epi8('9' + 1)))));
    const unsigned within = (1u << text.size()) - 1;
    const unsigned points = sse2::bytesEqual(bytes, '.') & within;
    const unsigned minus = sse2::bytesEqual(bytes, '-') & 1u;
    // Every byte a digit, a point or a minus in front; at most one point; a digit somewhere.
    return ((digits | points | minus) & within) == within && (points & (points - 1)) == 0 &&
           (digits & within) != 0;
}

}  // namespace dxf::scan

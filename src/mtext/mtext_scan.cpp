#include "mtext/mtext_scan.h"

#include <algorithm>
#include <bit>

#include "mtext/mtext_escape.h"

// x86-64 always has SSE2; the compilers name it differently.
#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define TVR_SCAN_SSE2 1
#else
#define TVR_SCAN_SSE2 0
#endif

namespace tvr::scan {
namespace {

// Marks the lanes of four units that the escaping pass must look at on its own: a backslash, a
// brace or a placeholder. Only the lowest mark is sure to be true (see word::below).
std::uint64_t specialLanes(std::uint64_t units) {
    return word::equal(units, u'\\') | word::equal(units, u'{') | word::equal(units, u'}') |
           word::below(units, kEscapedRightBrace + 1);
}

// Copies the ordinary units from in[i] to out[length], advancing both, up to the first unit that
// the escaping pass must look at on its own, or to the last three units. Eight or four units
// at a time: every unit is read before it is written over, and nothing is written ahead of
// what is still to be read.
void copyOrdinaryRun(const char16_t* in, std::size_t size, char16_t* out, std::size_t& i,
                     std::size_t& length) {
#if TVR_SCAN_SSE2
    const __m128i backslash = _mm_set1_epi16(static_cast<short>(u'\\'));
    const __m128i leftBrace = _mm_set1_epi16(static_cast<short>(u'{'));
    const __m128i rightBrace = _mm_set1_epi16(static_cast<short>(u'}'));
    const __m128i lastPlaceholder = _mm_set1_epi16(static_cast<short>(kEscapedRightBrace));
    while (i + 8 <= size) {
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        // A unit at most the last placeholder saturates to 0 when that is subtracted.
        const __m128i special = _mm_or_si128(
            _mm_or_si128(_mm_cmpeq_epi16(units, backslash), _mm_cmpeq_epi16(units, leftBrace)),
            _mm_or_si128(_mm_cmpeq_epi16(units, rightBrace),
                         _mm_cmpeq_epi16(_mm_subs_epu16(units, lastPlaceholder),
                                         _mm_setzero_si128())));
        const auto marks = static_cast<unsigned>(_mm_movemask_epi8(special));
        if (marks != 0) {
            for (int lane = std::countr_zero(marks) / 2; lane > 0; --lane) out[length++] = in[i++];
            return;
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + length), units);
        i += 8;
        length += 8;
    }
#endif
    if constexpr (word::kUsable) {
        while (i + 4 <= size) {
            const std::uint64_t units = word::load(in + i);
            const std::uint64_t marks = specialLanes(units);
            if (marks != 0) {
                for (std::size_t lane = word::firstLane(marks); lane > 0; --lane) {
                    out[length++] = in[i++];
                }
                return;
            }
            word::store(out + length, units);
            i += 4;
            length += 4;
        }
    }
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
        copyOrdinaryRun(in, size, out, i, length);
        if (i == size) break;
        // Then unit by unit up to and including the next ordinary unit, so that a run of braces
        // (contents nested deep) does not pay for a test of a whole block at each of them.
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

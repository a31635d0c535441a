// The fast scanning of MTEXT decoding: the one place where the units of contents are looked at
// many at a time. One interface, in two forms of which the TVR_SIMD build option chooses one:
// scan_sse2.h with x86-64's SSE2 vector instructions, or scan_portable.h in plain C++. Both give
// the same answers; the parser (unit_index.h) does not know which it has. Inline, as a label's
// decoding is a few hundred instructions in all:
//
//   Marks markBlock(const char16_t* units, std::size_t count);
//     The marks of units[0, count), count at most kBlock: bit i of each set where units[i] is
//     that unit. Only the low `count` bits of each can be set.
//   bool plain(const char16_t* units, std::size_t count);
//     Whether none of units[0, count) is a brace, a backslash or a placeholder (nor U+0000).
#pragma once

#include <cstddef>
#include <cstdint>

namespace tvr::scan {

// The units markBlock looks at in one call: a bit of a 64-bit word each.
constexpr std::size_t kBlock = 64;

struct Marks {
    std::uint64_t leftBraces = 0;
    std::uint64_t rightBraces = 0;
    std::uint64_t backslashes = 0;
    std::uint64_t semicolons = 0;
    // Whether a unit is at most U+0003: an escape pair's placeholder (mtext_escape.h) or U+0000.
    bool placeholder = false;
};

// The marks of units[0, count) taken one unit at a time: the portable scanning, and SSE2's for
// fewer units than a vector holds.
inline Marks markEach(const char16_t* units, std::size_t count) {
    Marks marks;
    // Without a branch for each unit: which units they are is as good as random to a processor.
    for (std::size_t i = 0; i < count; ++i) {
        const char16_t c = units[i];
        const auto bit = [i](bool marked) { return std::uint64_t{marked} << i; };
        marks.leftBraces |= bit(c == u'{');
        marks.rightBraces |= bit(c == u'}');
        marks.backslashes |= bit(c == u'\\');
        marks.semicolons |= bit(c == u';');
        marks.placeholder |= c <= u'\x03';
    }
    return marks;
}

// Whether `c` is one of the units that plain() looks for.
inline bool special(char16_t c) { return c == u'{' || c == u'}' || c == u'\\' || c <= u'\x03'; }

// plain() taken one unit at a time.
inline bool plainEach(const char16_t* units, std::size_t count) {
    bool found = false;
    for (std::size_t i = 0; i < count; ++i) found |= special(units[i]);
    return !found;
}

}  // namespace tvr::scan

#if !defined(TVR_SIMD)
#error "TVR_SIMD must be defined (1 or 0) by the build"
#elif TVR_SIMD
#include "mtext/scan_sse2.h"
#else
#include "mtext/scan_portable.h"
#endif

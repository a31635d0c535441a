// The scanning steps of the tree parser (mtext_parser.h). They work on ranges of one escaped
// text (see mtext_escape.h): placeholders are never taken for braces or backslashes.
//
// splitStep peels one top-level brace group, peelStep one literal run and the code after it;
// both follow the protocol of splitBraceGroups and peelFormatToken, over [begin, end) ranges
// instead of copies of what remains. They find braces, backslashes and semicolons through a
// search: UnitSearch reads the units, MarkSearch the marks of short contents (markUnits). Both
// steps are inlined wherever they are used: a call each would cost a real label more than the
// step's own work.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "mtext/mtext_item.h"
#include "mtext/text.h"
#include "mtext/unit_words.h"

// x86-64 always has SSE2; the compilers name it differently.
#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define TVR_SCAN_SSE2 1
#else
#define TVR_SCAN_SSE2 0
#endif

namespace tvr::scan {

constexpr std::size_t kNone = std::u16string_view::npos;

struct Span {
    std::size_t begin;
    std::size_t end;
};

// A set of code letters as one bit each, from 'A' on: every code letter lies within the 64
// characters from 'A' ('~' among them).
constexpr std::uint64_t codeLetters(std::u16string_view letters) {
    std::uint64_t bits = 0;
    for (const char16_t c : letters) bits |= std::uint64_t{1} << (c - u'A');
    return bits;
}

inline bool isCodeLetter(std::uint64_t letters, char16_t c) {
    const unsigned offset = static_cast<unsigned>(c) - u'A';
    return offset < 64 && (letters >> offset & 1) != 0;
}

constexpr std::uint64_t kTwoCharacterCodes = codeLetters(u"OoLl~P");
constexpr std::uint64_t kSemicolonCodes = codeLetters(u"ACFHQWfS");

inline bool isTwoCharacterCode(char16_t c) { return isCodeLetter(kTwoCharacterCodes, c); }

inline bool isSemicolonCode(char16_t c) { return isCodeLetter(kSemicolonCodes, c); }

// The index of the first `c` in s[begin, end), or kNone.
inline std::size_t findIn(std::u16string_view s, char16_t c, std::size_t begin, std::size_t end) {
    const char16_t* const units = s.data();
    std::size_t i = begin;
#if TVR_SCAN_SSE2
    const __m128i wanted = _mm_set1_epi16(static_cast<short>(c));
    const auto marksAt = [&](std::size_t at) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + at));
        return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi16(block, wanted)));
    };
    for (; i + 8 <= end; i += 8) {
        const unsigned marks = marksAt(i);
        if (marks != 0) return i + static_cast<std::size_t>(std::countr_zero(marks)) / 2;
    }
    if (i < end && end >= 8) {
        // The last eight units before `end`, of which those before `i` are already searched.
        const std::size_t last = end - 8;
        const unsigned marks = marksAt(last) >> (2 * (i - last));
        return marks != 0 ? i + static_cast<std::size_t>(std::countr_zero(marks)) / 2 : kNone;
    }
#else
    if constexpr (word::kUsable) {
        for (; i + 4 <= end; i += 4) {
            const std::uint64_t marks = word::equal(word::load(units + i), c);
            if (marks != 0) return i + word::firstLane(marks);
        }
    }
#endif
    for (; i < end; ++i) {
        if (units[i] == c) return i;
    }
    return kNone;
}

struct Escaped {
    std::size_t length;   // of the escaped text
    std::size_t deepest;  // how deep its braces nest at most, unmatched left braces included
    bool placeholders;    // whether the escaped text holds a placeholder (see mtext_escape.h)
};

// The index of the first unit of units[0, size) that the escaping pass must look at on its own
// (a backslash, a brace or a placeholder), or `size`: contents without one are one literal run.
std::size_t firstSpecial(const char16_t* units, std::size_t size);

// Escapes the `size` units at `units` in place, as escapeMText escapes them, and in the same
// pass gives each left brace of the escaped text the index of the right brace that closes it,
// or kNone, in `closeAt`; `open` is working space. Both take `size` elements; only the entries
// at left braces are written. Whether a brace closes within a range does not depend on where
// the range starts, so this one pass serves every split of a parse.
Escaped escapeAndMatchBraces(char16_t* units, std::size_t size, std::size_t* closeAt,
                             std::size_t* open);

// Searches the units of `s`: the brace that closes the one at `open` before `end` (or kNone)
// comes from `closeOf(open, end)`.
template <class CloseOf>
class UnitSearch {
  public:
    UnitSearch(std::u16string_view s, CloseOf closeOf) : s_(s), closeOf_(closeOf) {}

    std::size_t openIn(std::size_t begin, std::size_t end) const {
        return findIn(s_, u'{', begin, end);
    }
    std::size_t backslashIn(std::size_t begin, std::size_t end) const {
        return findIn(s_, u'\\', begin, end);
    }
    std::size_t semicolonIn(std::size_t begin, std::size_t end) const {
        return findIn(s_, u';', begin, end);
    }
    std::size_t closeOf(std::size_t open, std::size_t end) const { return closeOf_(open, end); }

  private:
    std::u16string_view s_;
    CloseOf closeOf_;
};

// The contents that markUnits marks are at most this long: one bit per unit in a word.
constexpr std::size_t kMarkedUnits = 64;

// The units of short contents that the parse looks for, one bit per unit (bit i for unit i).
struct Marks {
    std::uint64_t leftBraces;
    std::uint64_t rightBraces;
    std::uint64_t backslashes;
    std::uint64_t semicolons;
    bool placeholders;  // whether a unit is a placeholder (or U+0000)

    // Whether the contents hold nothing but one literal run: no backslash, brace or placeholder.
    bool plain() const { return (leftBraces | rightBraces | backslashes) == 0 && !placeholders; }
    // Whether the contents hold an escape pair: a backslash before a backslash or brace. Without
    // one, escaping leaves the contents as they are.
    bool escapePairs() const {
        return (backslashes & ((backslashes | leftBraces | rightBraces) >> 1)) != 0;
    }
};

// Marks the `size` (at most kMarkedUnits) units at `units`.
Marks markUnits(const char16_t* units, std::size_t size);

// Searches contents of at most kMarkedUnits units, escaped as they are, by their marks: each
// search is a few operations on one word, and the braces are matched once, when it is made.
class MarkSearch {
  public:
    explicit MarkSearch(const Marks& marks);

    // Each takes begin < end <= kMarkedUnits, as the steps call them.
    std::size_t openIn(std::size_t begin, std::size_t end) const {
        return firstIn(leftBraces_, begin, end);
    }
    std::size_t backslashIn(std::size_t begin, std::size_t end) const {
        return firstIn(backslashes_, begin, end);
    }
    std::size_t semicolonIn(std::size_t begin, std::size_t end) const {
        return firstIn(semicolons_, begin, end);
    }
    std::size_t closeOf(std::size_t open, std::size_t end) const {
        const std::size_t close = closeAt_[open];
        return close < end ? close : kNone;
    }

    // At most how many tokens the token steps peel from [begin, end): a literal run before each
    // backslash and a code at it, and a literal run after the last.
    std::size_t tokensAtMost(std::size_t begin, std::size_t end) const {
        std::uint64_t backslashes = backslashes_ & (~std::uint64_t{0} << begin);
        if (end < kMarkedUnits) backslashes &= (std::uint64_t{1} << end) - 1;
        std::size_t tokens = 1;
        for (; backslashes != 0; backslashes &= backslashes - 1) tokens += 2;
        return tokens;
    }

  private:
    static std::size_t firstIn(std::uint64_t marks, std::size_t begin, std::size_t end) {
        const auto first =
            static_cast<std::size_t>(std::countr_zero(marks & (~std::uint64_t{0} << begin)));
        return first < end ? first : kNone;
    }

    std::uint64_t leftBraces_;
    std::uint64_t backslashes_;
    std::uint64_t semicolons_;
    // The right brace that closes each left brace, or kUnmatched; only left braces' are written.
    static constexpr std::uint8_t kUnmatched = 0xFF;
    std::uint8_t closeAt_[kMarkedUnits];
};

// One split step over s[begin, end), appending to `pieces` with push_back. Returns true when
// finished; otherwise [begin, end) is what remains. On a finish that leaves text unsplit,
// [begin, end) is that text; else it is empty.
template <class Pieces, class Search>
[[gnu::always_inline]] inline bool splitStep(std::size_t& begin, std::size_t& end, Pieces& pieces,
                                             const Search& search) {
    for (;;) {
        if (begin == end) return true;
        const std::size_t open = search.openIn(begin, end);
        const std::size_t close = open == kNone ? kNone : search.closeOf(open, end);
        if (close == kNone) {
            pieces.push_back({begin, end});
            return true;
        }
        if (open == begin && close == end - 1) {
            ++begin;
            --end;
            continue;
        }
        if (open > begin) pieces.push_back({begin, open});
        pieces.push_back({open + 1, close});
        if (close == end - 1) {
            begin = end;
            return true;
        }
        begin = close + 1;
        return false;
    }
}

// One token step over s[begin, end): calls `emit(span, kind)` for each token it peels, in order.
// Returns true when finished; otherwise [begin, end) is what remains. A finish leaves `begin`
// where it was.
template <class Search, class Emit>
[[gnu::always_inline]] inline bool peelStep(std::u16string_view s, std::size_t& begin,
                                            std::size_t end, const Search& search, Emit emit) {
    if (begin == end) return true;
    const std::size_t a = search.backslashIn(begin, end);
    if (a == kNone || a + 1 == end) {
        emit(Span{begin, end}, kTextItem);
        return true;
    }
    const char16_t letter = s[a + 1];
    std::size_t codeEnd;
    if (isTwoCharacterCode(letter)) {
        codeEnd = a + 2;
    } else {
        const std::size_t semicolon =
            (a + 2 == end || !isSemicolonCode(letter)) ? kNone : search.semicolonIn(a + 2, end);
        if (semicolon == kNone) {
            emit(Span{begin, end}, kTextItem);
            return true;
        }
        codeEnd = semicolon + 1;
    }
    if (a > begin) emit(Span{begin, a}, kTextItem);
    emit(Span{a, codeEnd}, kCodeItem);
    if (codeEnd == end) return true;
    begin = codeEnd;
    return false;
}

}  // namespace tvr::scan

// UnitIndex: where the units that the MTEXT parser looks for lie in one text, the contents of a
// node as the parser reads them (escaped, mtext_escape.h): its left braces, backslashes and
// semicolons, and the right brace that closes each left brace. The parser's steps
// (mtext_parser.cpp) ask it instead of walking the units, so that a search costs a few operations
// per 64 units and matching a brace costs a lookup, whatever the nesting: parsing stays linear in
// the length of the contents.
//
// It is made in one pass over the text (scan.h's marks, 64 units at a time), and holds about
// half a byte for each unit and four bytes for each left brace; for contents of at most 64
// units, as every real label is, nothing on the heap. The text must not change while the index
// is used.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "mtext/scan.h"
#include "mtext/work_list.h"

namespace tvr {

class UnitIndex {
  public:
    static constexpr std::size_t kNone = std::u16string_view::npos;
    // Texts are at most this long: positions are kept in 32 bits (std::length_error beyond).
    static constexpr std::size_t kMaxSize = UINT32_MAX - 1;

    explicit UnitIndex(std::u16string_view text);
    UnitIndex(const UnitIndex&) = delete;
    UnitIndex& operator=(const UnitIndex&) = delete;

    // Whether the text holds an escape pair (a backslash before a backslash or a brace): it is
    // then not yet escaped, and escaping would change it.
    bool escapePairs() const { return escapePairs_; }
    // Whether the text holds a placeholder (or U+0000), which display texts turn back.
    bool placeholders() const { return placeholders_; }
    // How deep its braces nest at most, unmatched left braces included.
    std::size_t deepest() const { return deepest_; }

    // Whether the unit at `at` is a left brace.
    bool leftBraceAt(std::size_t at) const {
        return (blocks_[at / scan::kBlock].leftBraces >> at % scan::kBlock & 1) != 0;
    }
    // The first left brace, backslash or semicolon in [begin, end), or kNone.
    std::size_t leftBraceIn(std::size_t begin, std::size_t end) const {
        return firstIn<&Block::leftBraces>(begin, end);
    }
    std::size_t backslashIn(std::size_t begin, std::size_t end) const {
        return firstIn<&Block::backslashes>(begin, end);
    }
    std::size_t semicolonIn(std::size_t begin, std::size_t end) const {
        return firstIn<&Block::semicolons>(begin, end);
    }
    // How many backslashes lie in [begin, end), counted one by one: as cheap as there are few.
    std::size_t backslashesIn(std::size_t begin, std::size_t end) const {
        std::size_t count = 0;
        if (begin == end) return count;
        const std::size_t last = (end - 1) / scan::kBlock;
        if (begin / scan::kBlock == last) {
            std::uint64_t bits = blocks_[last].backslashes >> begin % scan::kBlock;
            bits &= ~std::uint64_t{0} >> (scan::kBlock - 1 - (end - 1 - begin) % scan::kBlock);
            for (; bits != 0; bits &= bits - 1) ++count;
            return count;
        }
        for (std::size_t block = begin / scan::kBlock; block <= last; ++block) {
            std::uint64_t bits = blocks_[block].backslashes;
            if (block == begin / scan::kBlock) bits &= ~std::uint64_t{0} << begin % scan::kBlock;
            if (block == last)
                bits &= ~std::uint64_t{0} >> (scan::kBlock - 1 - (end - 1) % scan::kBlock);
            for (; bits != 0; bits &= bits - 1) ++count;
        }
        return count;
    }
    // The left braces are numbered in order from 0. A search for left braces that starts where
    // the one numbered `ordinal` or a later one is next knows the number of what it finds, so
    // that brace matching is a lookup by number, without counting the braces before.
    //
    // The right brace before `end` that closes left brace number `ordinal`, or kNone. A brace
    // closes where the walk of the parser's definition finds it, wherever that walk starts.
    std::size_t closeOf(std::size_t ordinal, std::size_t end) const {
        const std::size_t close = closes_[ordinal];
        return close < end ? close : kNone;
    }
    // The number of the first left brace after the right brace that closes left brace number
    // `ordinal`, which must be closed: the left braces before that right brace, counted.
    std::size_t nextAfterGroup(std::size_t ordinal) const {
        const std::size_t close = closes_[ordinal];
        const Block& block = blocks_[close / scan::kBlock];
        return block.leftBracesBefore +
               countOf(block.leftBraces & ((std::uint64_t{1} << close % scan::kBlock) - 1));
    }

  private:
    // The marks of 64 units, and how many left braces come before them.
    struct Block {
        std::uint64_t leftBraces;
        std::uint64_t rightBraces;
        std::uint64_t backslashes;
        std::uint64_t semicolons;
        std::uint32_t leftBracesBefore;
    };

    // The set bits of `bits`. Not std::popcount: without an instruction for it in the x86-64
    // baseline, that is a call into the compiler's library.
    static std::size_t countOf(std::uint64_t bits) {
        bits -= bits >> 1 & 0x5555'5555'5555'5555;
        bits = (bits & 0x3333'3333'3333'3333) + (bits >> 2 & 0x3333'3333'3333'3333);
        bits = (bits + (bits >> 4)) & 0x0F0F'0F0F'0F0F'0F0F;
        return static_cast<std::size_t>(bits * 0x0101'0101'0101'0101 >> 56);
    }
    // Enters the braces of the block of `marks`, from unit `at` on, in closes_; `open` holds
    // the numbers of the left braces still open.
    void matchBraces(const Block& marks, std::size_t at, WorkList<std::uint32_t, 1>& open);
    // Indexes a text of at most one block, every real label: its braces matched at once.
    void indexBlock(std::u16string_view text);
    // The first unit of `marks` in [begin, end), or kNone.
    template <std::uint64_t Block::*marks>
    std::size_t firstIn(std::size_t begin, std::size_t end) const {
        std::size_t block = begin / scan::kBlock;
        std::uint64_t bits = blocks_[block].*marks & ~std::uint64_t{0} << begin % scan::kBlock;
        while (bits == 0) {
            if (++block * scan::kBlock >= end) return kNone;
            bits = blocks_[block].*marks;
        }
        const std::size_t at = block * scan::kBlock + std::countr_zero(bits);
        return at < end ? at : kNone;
    }

    WorkList<Block, 1> blocks_;
    // For each left brace, in order, the right brace that closes it, or kUnmatched.
    static constexpr std::uint32_t kUnmatched = UINT32_MAX;
    // Room for every left brace of one block without the heap.
    WorkList<std::uint32_t, scan::kBlock> closes_;
    std::size_t deepest_ = 0;
    bool escapePairs_ = false;
    bool placeholders_ = false;
};

}  // namespace tvr

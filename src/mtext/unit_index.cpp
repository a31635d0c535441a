#include "mtext/unit_index.h"

#include <algorithm>
#include <stdexcept>

namespace tvr {

[[gnu::always_inline]] inline void UnitIndex::indexBlock(std::u16string_view text) {
    // An empty text has its block without marks too, so that every search finds its block.
    const scan::Marks marks = scan::markBlock(text.data(), text.size());
    blocks_.push_back(
        {marks.leftBraces, marks.rightBraces, marks.backslashes, marks.semicolons, 0});
    const std::uint64_t paired = marks.backslashes | marks.leftBraces | marks.rightBraces;
    escapePairs_ = (marks.backslashes & paired >> 1) != 0;
    placeholders_ = marks.placeholder;
    // At most a block's worth of left braces, each numbered below kBlock: the stack of those
    // still open and their closes are on the call stack, and the braces are walked as in
    // matchBraces.
    std::uint8_t open[scan::kBlock];
    std::size_t depth = 0;
    std::size_t deepest = 0;
    std::uint32_t* const closes = closes_.begin();
    std::uint8_t count = 0;
    for (std::uint64_t braces = marks.leftBraces | marks.rightBraces; braces != 0;
         braces &= braces - 1) {
        const int bit = std::countr_zero(braces);
        if ((marks.leftBraces >> bit & 1) != 0) {
            open[depth++] = count;
            closes[count++] = kUnmatched;
            deepest = std::max(deepest, depth);
        } else if (depth != 0) {
            closes[open[--depth]] = static_cast<std::uint32_t>(bit);
        }
    }
    closes_.resizeWithin(count);
    deepest_ = deepest;
}

UnitIndex::UnitIndex(std::u16string_view text) {
    if (text.size() <= scan::kBlock) {
        indexBlock(text);
        return;
    }
    if (text.size() > kMaxSize) throw std::length_error("MTEXT contents longer than kMaxSize");
    const std::size_t blockCount = (text.size() + scan::kBlock - 1) / scan::kBlock;
    blocks_.reserve(blockCount);
    std::uint64_t pairs = 0;
    bool placeholders = false;
    // A backslash last in the block before: a pair with the first unit of this one.
    bool backslashBefore = false;
    std::uint32_t leftBraces = 0;
    for (std::size_t at = 0; at < text.size(); at += scan::kBlock) {
        const scan::Marks marks =
            scan::markBlock(text.data() + at, std::min(scan::kBlock, text.size() - at));
        blocks_.push_back(
            {marks.leftBraces, marks.rightBraces, marks.backslashes, marks.semicolons, leftBraces});
        leftBraces += static_cast<std::uint32_t>(countOf(marks.leftBraces));
        const std::uint64_t paired = marks.backslashes | marks.leftBraces | marks.rightBraces;
        pairs |= (marks.backslashes & paired >> 1) | (backslashBefore ? paired & 1 : 0);
        backslashBefore = (marks.backslashes >> (scan::kBlock - 1)) != 0;
        placeholders |= marks.placeholder;
    }
    // The braces are matched once they are counted, in lists made at their size: lists grown
    // step by step would hold half as much again as they fill, and contents of braces alone
    // have an entry for every two units.
    if (leftBraces != 0) {
        closes_.reserve(leftBraces);
        // The numbers of the left braces still open, innermost last. (Not linked through
        // closes_, where each closing would wait on the load of the one before.)
        WorkList<std::uint32_t, 1> open;
        open.reserve(leftBraces);
        for (std::size_t block = 0; block < blockCount; ++block) {
            matchBraces(blocks_[block], block * scan::kBlock, open);
        }
    }
    escapePairs_ = pairs != 0;
    placeholders_ = placeholders;
}

void UnitIndex::matchBraces(const Block& marks, std::size_t at, WorkList<std::uint32_t, 1>& open) {
    // The braces in order: a left brace waits on the stack for the right brace that closes it,
    // and one left open is never closed; a right brace with none open before it is an ordinary
    // unit.
    for (std::uint64_t braces = marks.leftBraces | marks.rightBraces; braces != 0;
         braces &= braces - 1) {
        const int bit = std::countr_zero(braces);
        if ((marks.leftBraces >> bit & 1) != 0) {
            open.push_back(static_cast<std::uint32_t>(closes_.size()));
            closes_.push_back(kUnmatched);
            deepest_ = std::max(deepest_, open.size());
        } else if (!open.empty()) {
            closes_[open.back()] = static_cast<std::uint32_t>(at + bit);
            open.pop_back();
        }
    }
}

}  // namespace tvr

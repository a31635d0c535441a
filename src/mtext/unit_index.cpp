#include "mtext/unit_index.h"

#include <algorithm>
#include <stdexcept>

namespace tvr {

UnitIndex::UnitIndex(std::u16string_view text) {
    if (text.size() > kMaxSize) throw std::length_error("MTEXT contents longer than kMaxSize");
    // An empty text has one block without marks too, so that every search finds its block.
    blocks_.reserve(std::max<std::size_t>((text.size() + scan::kBlock - 1) / scan::kBlock, 1));
    std::uint64_t pairs = 0;
    std::uint64_t placeholders = 0;
    // A backslash last in the block before: a pair with the first unit of this one.
    bool backslashBefore = false;
    std::uint32_t innermostOpen = kUnmatched;
    std::size_t depth = 0;
    std::size_t at = 0;
    do {
        const scan::Marks marks =
            scan::markBlock(text.data() + at, std::min(scan::kBlock, text.size() - at));
        blocks_.push_back({marks.leftBraces, marks.backslashes, marks.semicolons,
                           static_cast<std::uint32_t>(closes_.size())});
        const std::uint64_t paired = marks.backslashes | marks.leftBraces | marks.rightBraces;
        pairs |= (marks.backslashes & paired >> 1) | (backslashBefore ? paired & 1 : 0);
        backslashBefore = (marks.backslashes >> (scan::kBlock - 1)) != 0;
        placeholders |= marks.placeholders;
        // The braces in order: a left brace waits on the stack within closes_ for the right
        // brace that closes it; a right brace with none open before it is an ordinary unit.
        for (std::uint64_t braces = marks.leftBraces | marks.rightBraces; braces != 0;
             braces &= braces - 1) {
            const int bit = std::countr_zero(braces);
            if ((marks.leftBraces >> bit & 1) != 0) {
                closes_.push_back(innermostOpen);
                innermostOpen = static_cast<std::uint32_t>(closes_.size() - 1);
                deepest_ = std::max(deepest_, ++depth);
            } else if (innermostOpen != kUnmatched) {
                const std::uint32_t before = closes_[innermostOpen];
                closes_[innermostOpen] = static_cast<std::uint32_t>(at + bit);
                innermostOpen = before;
                --depth;
            }
        }
        at += scan::kBlock;
    } while (at < text.size());
    // The left braces still open are never closed.
    while (innermostOpen != kUnmatched) {
        const std::uint32_t before = closes_[innermostOpen];
        closes_[innermostOpen] = kUnmatched;
        innermostOpen = before;
    }
    escapePairs_ = pairs != 0;
    placeholders_ = placeholders != 0;
}

}  // namespace tvr

#include "mtext/unit_index.h"

#include <algorithm>
#include <stdexcept>

namespace tvr {

UnitIndex::UnitIndex(std::u16string_view text) {
    if (text.size() > kMaxSize) throw std::length_error("MTEXT contents longer than kMaxSize");
    // An empty text has one block without marks too, so that every search finds its block.
    blocks_.reserve(std::max<std::size_t>((text.size() + scan::kBlock - 1) / scan::kBlock, 1));
    std::uint64_t pairs = 0;
    bool placeholders = false;
    // A backslash last in the block before: a pair with the first unit of this one.
    bool backslashBefore = false;
    // The numbers of the left braces still open, innermost last. (Not linked through groups_,
    // where each closing would wait on the load of the one before.)
    WorkList<std::uint32_t, 64> open;
    std::size_t at = 0;
    do {
        const scan::Marks marks =
            scan::markBlock(text.data() + at, std::min(scan::kBlock, text.size() - at));
        blocks_.push_back({marks.leftBraces, marks.backslashes, marks.semicolons});
        const std::uint64_t paired = marks.backslashes | marks.leftBraces | marks.rightBraces;
        pairs |= (marks.backslashes & paired >> 1) | (backslashBefore ? paired & 1 : 0);
        backslashBefore = (marks.backslashes >> (scan::kBlock - 1)) != 0;
        placeholders |= marks.placeholder;
        // The braces in order: a left brace waits on the stack for the right brace that closes
        // it, and one left open is never closed; a right brace with none open before it is an
        // ordinary unit.
        for (std::uint64_t braces = marks.leftBraces | marks.rightBraces; braces != 0;
             braces &= braces - 1) {
            const int bit = std::countr_zero(braces);
            if ((marks.leftBraces >> bit & 1) != 0) {
                open.push_back(static_cast<std::uint32_t>(groups_.size()));
                groups_.push_back({kUnmatched, 0});
                deepest_ = std::max(deepest_, open.size());
            } else if (!open.empty()) {
                groups_[open.back()] = {static_cast<std::uint32_t>(at + bit),
                                        static_cast<std::uint32_t>(groups_.size())};
                open.pop_back();
            }
        }
        at += scan::kBlock;
    } while (at < text.size());
    escapePairs_ = pairs != 0;
    placeholders_ = placeholders;
}

}  // namespace tvr

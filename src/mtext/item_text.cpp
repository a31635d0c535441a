/*
 * Moves, replaces and grows a text's units. Shared units have capacity 0, so the capacity tests in
 * assign and grow send them to fresh memory instead of overwriting what other texts view.
 */
#include "mtext/item_text.h"

#include <stdexcept>
#include <utility>

namespace tvr {

ItemText::ItemText(ItemText&& other, ItemArena* arena) : arena_(arena) {
    if (arena == other.arena_) {
        std::swap(data_, other.data_);
        std::swap(size_, other.size_);
        std::swap(capacity_, other.capacity_);
    } else if (!other.empty()) {
        copyIntoNew(other.view());
    }
}

void ItemText::assign(std::u16string_view units) {
    if (units.size() <= capacity_) {
        // `units` may lie in this text itself.
        std::copy(units.begin(), units.end(), data_);
        size_ = static_cast<std::uint32_t>(units.size());
        return;
    }
    // Released only after the copy, as `units` may lie in the old memory.
    char16_t* const old = data_;
    copyIntoNew(units);
    itemRelease(arena_, old);
}

void ItemText::grow(std::size_t size) {
    // Five shared units grown to 8: 8 exceeds capacity 0, so they are copied and units 5 to 7
    // zeroed.
    if (size > capacity_) {
        checkSize(size);
        auto* const bigger = static_cast<char16_t*>(itemAllocate(arena_, size * sizeof(char16_t)));
        std::copy(data_, data_ + size_, bigger);
        itemRelease(arena_, data_);
        data_ = bigger;
        capacity_ = static_cast<std::uint32_t>(size);
    }
    std::fill(data_ + size_, data_ + size, u'\0');
    size_ = static_cast<std::uint32_t>(size);
}

void ItemText::throwTooLong() { throw std::length_error("ItemText longer than kMaxSize units"); }

}  // namespace tvr

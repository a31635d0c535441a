#include "handle_index.h"

#include <bit>

std::size_t HandleIndex::home(Adesk::UInt64 handle) const {
    // Fibonacci hashing: the multiplication spreads handles that a drawing gives out in runs
    // (1A0, 1A1, 1A2...) over the whole table; the high bits are the best mixed.
    const int bits = std::countr_zero(table_.size());
    return static_cast<std::size_t>((handle * 0x9E3779B97F4A7C15ull) >> (64 - bits));
}

AcDbStub* HandleIndex::find(Adesk::UInt64 handle) const {
    if (table_.empty()) return nullptr;
    const std::size_t mask = table_.size() - 1;
    for (std::size_t i = home(handle);; i = (i + 1) & mask) {
        AcDbStub* stub = table_[i];
        if (stub == nullptr || stub->handle.value() == handle) return stub;
    }
}

bool HandleIndex::insert(AcDbStub* stub) {
    if (2 * (size_ + 1) > table_.size()) grow();
    const std::size_t mask = table_.size() - 1;
    std::size_t i = home(stub->handle.value());
    for (; table_[i] != nullptr; i = (i + 1) & mask) {
        if (table_[i]->handle == stub->handle) return false;
    }
    table_[i] = stub;
    ++size_;
    return true;
}

void HandleIndex::grow() {
    std::vector<AcDbStub*> old(table_.empty() ? 16 : 2 * table_.size(), nullptr);
    old.swap(table_);
    const std::size_t mask = table_.size() - 1;
    for (AcDbStub* stub : old) {
        if (stub == nullptr) continue;
        std::size_t i = home(stub->handle.value());
        while (table_[i] != nullptr) i = (i + 1) & mask;
        table_[i] = stub;
    }
}

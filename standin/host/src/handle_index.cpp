#include "handle_index.h"

#include <bit>
#include <new>

namespace {

// Handles in a run share a home of 2^kRunBits slots (home() says why).
constexpr int kRunBits = 6;

}  // namespace

std::size_t HandleIndex::home(Adesk::UInt64 handle) const {
    // A drawing gives out handles in runs (1A0, 1A1, 1A2...) and adds its entities in that
    // order, so 64 handles in a row share a home of 64 slots (eight cache lines, one after the
    // other): a file's entities are indexed walking through memory as the processor expects,
    // with a cache miss for every run of them, not for each. The homes are spread by Fibonacci
    // hashing (the high bits of the product are the best mixed), so handles in strides, even
    // of a power of two, still fall all over the table.
    const int bits = std::countr_zero(capacity_) - kRunBits;
    const Adesk::UInt64 run = handle >> kRunBits;
    const auto group = static_cast<std::size_t>((run * 0x9E3779B97F4A7C15ull) >> (64 - bits));
    return (group << kRunBits) | static_cast<std::size_t>(handle & ((1u << kRunBits) - 1));
}

AcDbStub* HandleIndex::find(Adesk::UInt64 handle) const {
    if (capacity_ == 0) return nullptr;
    const std::size_t mask = capacity_ - 1;
    for (std::size_t i = home(handle);; i = (i + 1) & mask) {
        AcDbStub* stub = table_[i];
        if (stub == nullptr || stub->handle.value() == handle) return stub;
    }
}

bool HandleIndex::insert(AcDbStub* stub) {
    if (2 * (size_ + 1) > capacity_) grow();
    const std::size_t mask = capacity_ - 1;
    std::size_t i = home(stub->handle.value());
    for (; table_[i] != nullptr; i = (i + 1) & mask) {
        if (table_[i]->handle == stub->handle) return false;
    }
    table_[i] = stub;
    ++size_;
    return true;
}

void HandleIndex::grow() {
    const std::size_t oldCapacity = capacity_;
    const std::size_t capacity = capacity_ == 0 ? std::size_t{2} << kRunBits : 2 * capacity_;
    // The table holds slot pointers, so its element size is a pointer's.
    auto* table = static_cast<AcDbStub**>(
        std::calloc(capacity, sizeof(AcDbStub*)));  // NOLINT(bugprone-sizeof-expression)
    if (table == nullptr) throw std::bad_alloc();
    std::unique_ptr<AcDbStub*[], Free> old(table);
    old.swap(table_);
    capacity_ = capacity;
    const std::size_t mask = capacity_ - 1;
    for (std::size_t slot = 0; slot < oldCapacity; ++slot) {
        AcDbStub* stub = old[slot];
        if (stub == nullptr) continue;
        std::size_t i = home(stub->handle.value());
        while (table_[i] != nullptr) i = (i + 1) & mask;
        table_[i] = stub;
    }
}

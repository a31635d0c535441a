// WorkList: the growing list of a parse's working space (frames, pieces, an index's marks): a list
// of trivially copyable elements that holds its first N on the call stack and moves to the heap
// beyond them.
//
// A std::pmr::vector over an arena on the stack would do as much, but each of its allocations is
// a virtual call through the memory resource, and with the arena's set-up and release that cost
// a real label's parse more than all its use of the lists. Storage that a list outgrows on the
// heap goes back at once, so a long parse's old lists never lie between the tree's blocks.
#pragma once

#include <algorithm>
#include <cstddef>
#include <type_traits>

namespace tvr {

template <class T, std::size_t N>
class WorkList {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);

  public:
    WorkList() = default;
    WorkList(const WorkList&) = delete;
    WorkList& operator=(const WorkList&) = delete;
    ~WorkList() {
        if (data_ != local_) delete[] data_;
    }

    bool empty() const { return size_ == 0; }
    std::size_t size() const { return size_; }
    T* begin() { return data_; }
    T* end() { return data_ + size_; }
    T& operator[](std::size_t i) { return data_[i]; }
    const T& operator[](std::size_t i) const { return data_[i]; }
    T& back() { return data_[size_ - 1]; }

    void push_back(const T& value) {
        if (size_ == capacity_) grow(2 * capacity_);
        data_[size_++] = value;
    }
    // Makes room for `capacity` elements at once, for a list whose size is known ahead.
    void reserve(std::size_t capacity) {
        if (capacity > capacity_) grow(capacity);
    }
    void pop_back() { --size_; }
    // Takes the first `size` elements, written through begin() within the capacity, as the
    // list's.
    void resizeWithin(std::size_t size) { size_ = size; }
    // Drops the elements from `size` on.
    void shrinkTo(std::size_t size) { size_ = size; }
    void clear() { size_ = 0; }

  private:
    // Out of line: growth is rare, and a push inlined into its callers stays a compare and a store.
    [[gnu::noinline]] void grow(std::size_t capacity) {
        T* const bigger = new T[capacity];
        std::copy(data_, data_ + size_, bigger);
        if (data_ != local_) delete[] data_;
        data_ = bigger;
        capacity_ = capacity;
    }

    T local_[N];
    // local_ or, once the list has outgrown it, its storage on the heap.
    T* data_ = local_;
    std::size_t size_ = 0;
    std::size_t capacity_ = N;
};

}  // namespace tvr

// ItemList: the children of an MTEXT item tree's node, an ordered list of nodes indexed from 0,
// in the memory of its tree (item_arena.h): an arena's, or the heap's when it has none.
//
// The list owns its elements by value and makes every one of them in its own memory: an element
// is constructed from the arguments given and the list's arena, so appending a node copies it
// (or takes it over, when it is moved from the same memory) into the list's memory. So every
// node under a list in an arena is in that arena too, and a list in an arena holds nothing that
// must be freed: destroying or clearing it costs nothing, whatever lies under it.
//
// Copying copies every element; a copy made by construction takes the heap. Assignment keeps the
// destination's memory. Moving hands the elements over when both sides share their memory (a
// list made by moving takes its source's), and copies them otherwise. References to elements
// stay valid until the list grows past its capacity or is cleared, as with std::vector.
//
// T is constructed as T(args..., ItemArena*) and must be movable; the list is at most kMaxSize
// long (std::length_error beyond).
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <utility>

#include "mtext/item_arena.h"

namespace tvr {

template <class T>
class ItemList {
  public:
    static constexpr std::size_t kMaxSize = UINT32_MAX;

    ItemList() = default;
    explicit ItemList(ItemArena* arena) : arena_(arena) {}
    ItemList(std::initializer_list<T> items, ItemArena* arena = nullptr) : arena_(arena) {
        appendCopies(items.begin(), items.size());
    }
    ItemList(const ItemList& other) { appendCopies(other.data_, other.size_); }
    ItemList(const ItemList& other, ItemArena* arena) : arena_(arena) {
        appendCopies(other.data_, other.size_);
    }
    ItemList(ItemList&& other) noexcept
        : data_(other.data_), size_(other.size_), capacity_(other.capacity_), arena_(other.arena_) {
        other.forget();
    }
    ItemList& operator=(const ItemList& other) {
        if (this == &other) return *this;
        // The copy is made first: `other` may lie under this list.
        ItemList copy(other, arena_);
        takeOver(copy);
        return *this;
    }
    // NOLINTNEXTLINE(bugprone-exception-escape): across memories a move copies, which may throw.
    ItemList& operator=(ItemList&& other) {
        if (this == &other) return *this;
        if (arena_ != other.arena_) return *this = std::as_const(other);
        takeOver(other);
        return *this;
    }
    ~ItemList() { release(); }

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    std::size_t capacity() const { return capacity_; }
    T* data() { return data_; }
    const T* data() const { return data_; }
    T& operator[](std::size_t i) { return data_[i]; }
    const T& operator[](std::size_t i) const { return data_[i]; }
    T& at(std::size_t i) { return data_[checked(i)]; }
    const T& at(std::size_t i) const { return data_[checked(i)]; }
    T& front() { return data_[0]; }
    const T& front() const { return data_[0]; }
    T& back() { return data_[size_ - 1]; }
    const T& back() const { return data_[size_ - 1]; }
    T* begin() { return data_; }
    T* end() { return data_ + size_; }
    const T* begin() const { return data_; }
    const T* end() const { return data_ + size_; }

    ItemArena* arena() const { return arena_; }

    // Inline wherever it is used: its common case, a node's empty list reserved before it is
    // filled, is a bump of the arena and three stores.
    [[gnu::always_inline]] void reserve(std::size_t capacity) {
        if (capacity <= capacity_) return;
        if (size_ == 0) {
            // Nothing to move: the usual case, a node's list reserved before it is filled.
            T* const storage = allocate(capacity);
            itemRelease(arena_, data_);
            data_ = storage;
            capacity_ = static_cast<std::uint32_t>(capacity);
            return;
        }
        moveTo(allocate(capacity), capacity);
    }

    template <class... Args>
    T& emplace_back(Args&&... args) {
        if (size_ == capacity_) return emplaceGrowing(std::forward<Args>(args)...);
        T* const made =
            ::new (static_cast<void*>(data_ + size_)) T(std::forward<Args>(args)..., arena_);
        ++size_;
        return *made;
    }
    void push_back(const T& item) { emplace_back(item); }
    void push_back(T&& item) { emplace_back(std::move(item)); }

    // Grows with nodes made from the list's arena alone, or cuts at `size`.
    void resize(std::size_t size) {
        if (size < size_) {
            destroy(data_ + size, data_ + size_);
            size_ = static_cast<std::uint32_t>(size);
            return;
        }
        reserve(size);
        while (size_ < size) {
            ::new (static_cast<void*>(data_ + size_)) T(arena_);
            ++size_;
        }
    }
    void clear() {
        destroy(data_, data_ + size_);
        size_ = 0;
    }

  private:
    template <class... Args>
    T& emplaceGrowing(Args&&... args) {
        // The new element is made before the old ones move: `args` may refer to one of them.
        const std::size_t capacity = size_ == 0 ? 4 : 2 * std::size_t{size_};
        T* const bigger = allocate(capacity);
        ::new (static_cast<void*>(bigger + size_)) T(std::forward<Args>(args)..., arena_);
        moveTo(bigger, capacity);
        return data_[size_++];
    }
    T* allocate(std::size_t capacity) {
        if (capacity > kMaxSize) throw std::length_error("ItemList longer than kMaxSize");
        return static_cast<T*>(itemAllocate(arena_, capacity * sizeof(T)));
    }
    // Moves the elements into `bigger` and makes it the list's storage.
    void moveTo(T* bigger, std::size_t capacity) {
        for (std::size_t i = 0; i < size_; ++i) {
            ::new (static_cast<void*>(bigger + i)) T(std::move(data_[i]));
        }
        destroy(data_, data_ + size_);
        itemRelease(arena_, data_);
        data_ = bigger;
        capacity_ = static_cast<std::uint32_t>(capacity);
    }
    void appendCopies(const T* items, std::size_t count) {
        if (count == 0) return;
        reserve(count);
        for (std::size_t i = 0; i < count; ++i) emplace_back(items[i]);
    }
    // Takes `other`'s elements; the old ones are released only then, as `other` may lie among
    // them. Both lists share their memory.
    void takeOver(ItemList& other) {
        ItemList old(std::move(*this));
        data_ = other.data_;
        size_ = other.size_;
        capacity_ = other.capacity_;
        other.forget();
    }
    // Nodes in an arena hold no memory of their own to free (see the top of this file).
    void destroy(T* first, T* last) {
        if (arena_ == nullptr) std::destroy(first, last);
    }
    void release() {
        destroy(data_, data_ + size_);
        itemRelease(arena_, data_);
    }
    std::size_t checked(std::size_t i) const {
        if (i >= size_) throw std::out_of_range("ItemList index out of range");
        return i;
    }
    void forget() {
        data_ = nullptr;
        size_ = capacity_ = 0;
    }

    T* data_ = nullptr;
    std::uint32_t size_ = 0;
    std::uint32_t capacity_ = 0;
    ItemArena* arena_ = nullptr;
};

}  // namespace tvr

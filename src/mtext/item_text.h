// ItemText: the text of an MTEXT item tree's node, a sequence of UTF-16 code units like Text,
// in the memory of its tree (item_arena.h): an arena's, or the heap's when it has none.
//
// It is a value: copying copies the units, and a copy made by construction takes the heap, so it
// never depends on the memory of its source. Assignment keeps the destination's memory and
// copies the units into it; moving hands the units over when both sides share their memory
// (a text made by moving takes its source's), and copies them otherwise. A text in an arena
// holds nothing that its destructor must free.
//
// In an arena, texts may share their units (shareArenaUnits, share): a text whose units are
// shared copies them into memory of its own before its first change, through any changing
// access (data(), [], begin(), end(), resize beyond its size), so a change to one text never
// shows in another. A text on the heap always owns its units.
//
// Lengths are at most kMaxSize units; a longer text throws std::length_error, as a standard
// string past its maximum does.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>

#include "mtext/item_arena.h"

namespace tvr {

class ItemText {
  public:
    static constexpr std::size_t kMaxSize = UINT32_MAX;

    ItemText() = default;
    explicit ItemText(ItemArena* arena) : arena_(arena) {}
    explicit ItemText(std::u16string_view units, ItemArena* arena = nullptr) : arena_(arena) {
        if (!units.empty()) copyIntoNew(units);
    }
    ItemText(const ItemText& other) : ItemText(other.view()) {}
    ItemText(const ItemText& other, ItemArena* arena) : ItemText(other.view(), arena) {}
    ItemText(ItemText&& other) noexcept
        : data_(other.data_), size_(other.size_), capacity_(other.capacity_), arena_(other.arena_) {
        other.forget();
    }
    ItemText(ItemText&& other, ItemArena* arena);
    ItemText& operator=(const ItemText& other) {
        if (this != &other) assign(other.view());
        return *this;
    }
    // NOLINTNEXTLINE(bugprone-exception-escape): across memories a move copies, which may throw.
    ItemText& operator=(ItemText&& other) {
        if (arena_ != other.arena_) return *this = std::as_const(other);
        if (this != &other) {
            itemRelease(arena_, data_);
            data_ = other.data_;
            size_ = other.size_;
            capacity_ = other.capacity_;
            other.forget();
        }
        return *this;
    }
    ItemText& operator=(std::u16string_view units) {
        assign(units);
        return *this;
    }
    ~ItemText() { itemRelease(arena_, data_); }

    void assign(std::u16string_view units);
    // Makes this text the `size` units at `units`, shared: without copying them. They must lie
    // in this text's arena, which must not be null. (Every text of a parsed tree so views the
    // one display text of its contents.)
    void shareArenaUnits(char16_t* units, std::size_t size) {
        data_ = units;
        size_ = static_cast<std::uint32_t>(size);
        capacity_ = 0;
    }
    // Lets other texts share this text's units, which must lie in an arena.
    void share() { capacity_ = 0; }
    // Grows with zeros or cuts at `size`.
    void resize(std::size_t size) {
        if (size <= size_) {
            size_ = static_cast<std::uint32_t>(size);
            return;
        }
        grow(size);
    }
    void clear() { size_ = 0; }

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    // Changing access copies shared units first.
    char16_t* data() {
        if (capacity_ < size_) copyIntoNew(view());
        return data_;
    }
    const char16_t* data() const { return data_; }
    char16_t& operator[](std::size_t i) { return data()[i]; }
    char16_t operator[](std::size_t i) const { return data_[i]; }
    char16_t* begin() { return data(); }
    char16_t* end() { return data() + size_; }
    const char16_t* begin() const { return data_; }
    const char16_t* end() const { return data_ + size_; }

    std::u16string_view view() const { return {data_, size_}; }
    operator std::u16string_view() const { return view(); }

    ItemArena* arena() const { return arena_; }

    friend bool operator==(const ItemText& a, const ItemText& b) { return a.view() == b.view(); }
    friend bool operator==(const ItemText& a, std::u16string_view b) { return a.view() == b; }

  private:
    // Takes memory for `units` and copies them there; what the text held before it does not
    // release.
    void copyIntoNew(std::u16string_view units) {
        checkSize(units.size());
        data_ = static_cast<char16_t*>(itemAllocate(arena_, units.size() * sizeof(char16_t)));
        std::copy(units.begin(), units.end(), data_);
        size_ = capacity_ = static_cast<std::uint32_t>(units.size());
    }
    void grow(std::size_t size);
    static void checkSize(std::size_t size) {
        if (size > kMaxSize) throwTooLong();
    }
    [[noreturn]] static void throwTooLong();
    void forget() {
        data_ = nullptr;
        size_ = capacity_ = 0;
    }

    char16_t* data_ = nullptr;
    std::uint32_t size_ = 0;
    std::uint32_t capacity_ = 0;
    ItemArena* arena_ = nullptr;
};

}  // namespace tvr

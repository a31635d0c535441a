// ItemArena: the memory of one MTEXT item tree, owned by whoever makes the tree's root.
//
// Every node, text and list of children made with the arena comes from it: first from a buffer
// inside the arena itself (on the call stack, when the arena is a local), which holds the tree of
// any real label, and beyond that from blocks of the heap, each twice the size of the one before
// up to a megabyte, so that the blocks of a large tree are never much more than it fills.
// Nothing is handed back one by one; all of it goes when the arena is destroyed, so the arena
// must outlive the tree: make it before the root, in the same scope. The arena is a plain
// bump allocator with no virtual calls: taking memory is a compare and an add.
//
// itemAllocate and itemRelease are how a tree's containers take memory: from the arena when
// they have one, from the heap (operator new and delete) when the arena is null.
#pragma once

#include <cstddef>
#include <new>

namespace tvr {

class ItemArena {
  public:
    ItemArena() = default;
    ItemArena(const ItemArena&) = delete;
    ItemArena& operator=(const ItemArena&) = delete;
    ~ItemArena();

    // The alignment of every piece: enough for the nodes, texts and lists of a tree.
    static constexpr std::size_t kAlignment = 8;

    // `bytes` of memory aligned to kAlignment, valid until the arena is destroyed.
    void* allocate(std::size_t bytes) {
        bytes = (bytes + kAlignment - 1) & ~(kAlignment - 1);
        if (bytes > static_cast<std::size_t>(end_ - next_)) return allocateFromNewBlock(bytes);
        void* const memory = next_;
        next_ += bytes;
        return memory;
    }

  private:
    static constexpr std::size_t kBufferBytes = 2048;
    static constexpr std::size_t kLargestBlockBytes = std::size_t{1} << 20;

    // The heap blocks are chained through a header at the front of each.
    struct alignas(kAlignment) Block {
        Block* previous;
    };

    void* allocateFromNewBlock(std::size_t bytes);

    alignas(kAlignment) std::byte buffer_[kBufferBytes];
    std::byte* next_ = buffer_;
    std::byte* end_ = buffer_ + kBufferBytes;
    Block* blocks_ = nullptr;
    std::size_t nextBlockBytes_ = 2 * kBufferBytes;
};

inline void* itemAllocate(ItemArena* arena, std::size_t bytes) {
    return arena != nullptr ? arena->allocate(bytes) : ::operator new(bytes);
}

// Heap memory goes back at once; an arena's stays until the arena goes.
inline void itemRelease(ItemArena* arena, void* memory) {
    if (arena == nullptr) ::operator delete(memory);
}

}  // namespace tvr

// ItemArena: the memory of one MTEXT item tree, owned by whoever makes the tree's root.
//
// Every node and text of a tree made with the arena's allocator comes from the arena: first
// from a buffer inside the arena itself (on the call stack, when the arena is a local), which
// holds the tree of any real label, and beyond that from blocks of the heap that grow in size.
// Nothing is handed back one by one; all of it goes when the arena is destroyed. So the arena
// must outlive the tree: make it before the root, in the same scope. A copy of the tree made by
// construction takes the default memory resource, and may outlive the arena.
#pragma once

#include <cstddef>
#include <memory_resource>

#include "mtext/mtext_item.h"

namespace tvr {

class ItemArena {
  public:
    ItemArena() : memory_(buffer_, sizeof buffer_, std::pmr::new_delete_resource()) {}
    ItemArena(const ItemArena&) = delete;
    ItemArena& operator=(const ItemArena&) = delete;

    MTextItemArray::allocator_type allocator() { return &memory_; }

  private:
    static constexpr std::size_t kBufferBytes = 2048;

    alignas(std::max_align_t) std::byte buffer_[kBufferBytes];
    std::pmr::monotonic_buffer_resource memory_;
};

}  // namespace tvr

#include "mtext/item_arena.h"

#include <algorithm>

namespace tvr {

ItemArena::~ItemArena() {
    while (blocks_ != nullptr) {
        Block* const block = blocks_;
        blocks_ = block->previous;
        ::operator delete(block);
    }
}

void* ItemArena::allocateFromNewBlock(std::size_t bytes) {
    // A piece larger than a quarter of the largest block (the list of a node with very many
    // children, the text of long contents) gets a block of its own, and the current block
    // stays in use; any other starts a new block, and the rest of the current one is left
    // unused: a tree takes its memory in small pieces, so little is lost.
    const bool own = bytes > kLargestBlockBytes / 4;
    const std::size_t blockBytes =
        own ? sizeof(Block) + bytes : std::max(nextBlockBytes_, sizeof(Block) + bytes);
    auto* const block = static_cast<Block*>(::operator new(blockBytes));
    block->previous = blocks_;
    blocks_ = block;
    std::byte* const memory = reinterpret_cast<std::byte*>(block) + sizeof(Block);
    if (own) return memory;
    nextBlockBytes_ = std::min(2 * blockBytes, kLargestBlockBytes);
    next_ = memory + bytes;
    end_ = reinterpret_cast<std::byte*>(block) + blockBytes;
    return memory;
}

}  // namespace tvr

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
    // The rest of the current block is left unused: a tree takes its memory in small pieces, so
    // little is lost, and the blocks' doubling keeps the number of them logarithmic.
    const std::size_t blockBytes = std::max(nextBlockBytes_, sizeof(Block) + bytes);
    auto* const block = static_cast<Block*>(::operator new(blockBytes));
    block->previous = blocks_;
    blocks_ = block;
    nextBlockBytes_ = 2 * blockBytes;
    std::byte* const memory = reinterpret_cast<std::byte*>(block) + sizeof(Block);
    next_ = memory + bytes;
    end_ = reinterpret_cast<std::byte*>(block) + blockBytes;
    return memory;
}

}  // namespace tvr

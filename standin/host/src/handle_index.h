// The database's slots by handle: an open-addressing table of slot pointers, keyed by the
// handle each slot holds. A drawing read from a file adds hundreds of thousands of slots at
// once; a node per slot, as a node-based map allocates, made the index cost more than the
// slots themselves. Slots are never removed (an erased entity keeps its slot and handle), so
// the table only grows. A slot's handle is never null and never changes once it is indexed.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <memory>

#include "db_stub.h"

class HandleIndex {
  public:
    // The slot of that handle, or null.
    AcDbStub* find(Adesk::UInt64 handle) const;
    // Indexes the slot under its handle; false (and nothing indexed) when the handle has
    // a slot already.
    bool insert(AcDbStub* stub);
    bool empty() const { return size_ == 0; }

  private:
    std::size_t home(Adesk::UInt64 handle) const;
    void grow();

    // Freed with free(): calloc gives a large table as pages the system zeroes as they are
    // first written, instead of zeroing them all before the first insert.
    struct Free {
        void operator()(AcDbStub** table) const { std::free(table); }
    };
    std::unique_ptr<AcDbStub*[], Free> table_;  // a null slot is free
    std::size_t capacity_ = 0;  // a power of two, at most half taken; 0 until the first insert
    std::size_t size_ = 0;
};

// The database's slots by handle: an open-addressing table of slot pointers, keyed by the
// handle each slot holds. A drawing read from a file adds hundreds of thousands of slots at
// once; a node per slot, as a node-based map allocates, made the index cost more than the
// slots themselves. Slots are never removed (an erased entity keeps its slot and handle), so
// the table only grows. A slot's handle is never null and never changes once it is indexed.
#pragma once

#include <cstddef>
#include <vector>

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

    std::vector<AcDbStub*> table_;  // a power of two long, at most half full; null: free
    std::size_t size_ = 0;
};

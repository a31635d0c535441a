// Heap memory ahead of use (heap_ahead.h) on Windows: the system's heap commits its own
// memory, so there is nothing to do.
#include "heap_ahead.h"

namespace dxf {

HeapAhead::HeapAhead() = default;
HeapAhead::~HeapAhead() = default;
void HeapAhead::bringIn() {}

}  // namespace dxf

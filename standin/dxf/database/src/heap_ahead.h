// Fresh heap memory for the many small objects a drawing's labels become, brought in ahead of
// use. Each new page of the heap costs a fault when it is first written, and on a virtual
// machine a fault costs as much as building a few labels; asking the system for many pages in
// one call costs a fraction of that. While a HeapAhead lives, the heap grows in larger steps
// and bringIn() populates whatever it has grown by since the last call, in huge pages where
// the system gives them on request (transparent huge pages in "madvise" mode); the content of
// the heap is untouched. Only the calling thread's main heap is affected, and only where the
// system and the C library allow it (glibc on Linux); elsewhere it does nothing.
// heap_ahead_posix.cpp and heap_ahead_win32.cpp.
#pragma once

#include <cstdint>

namespace dxf {

class HeapAhead {
  public:
    HeapAhead();
    ~HeapAhead();
    HeapAhead(const HeapAhead&) = delete;
    HeapAhead& operator=(const HeapAhead&) = delete;

    // Cheap when the heap has not grown: call it every few hundred objects.
    void bringIn();

  private:
    std::uintptr_t populated_ = 0;  // the heap's pages below it are in memory
};

}  // namespace dxf

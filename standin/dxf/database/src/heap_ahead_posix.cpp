// Heap memory ahead of use (heap_ahead.h) on POSIX systems: with glibc, the main heap lies
// below the program break, which malloc alone moves; the pages between the last populated one
// and the break are heap that malloc has not handed out yet, so populating them for writing
// changes no byte.
#include <sys/mman.h>
#include <unistd.h>

#include "heap_ahead.h"

#if defined(__GLIBC__) && defined(MADV_POPULATE_WRITE)
#include <malloc.h>
#define TVR_HEAP_AHEAD 1
#endif

namespace dxf {

#ifdef TVR_HEAP_AHEAD
namespace {

// How much more than asked for the heap takes each time it grows, while a HeapAhead lives,
// and glibc's own amount, restored after.
constexpr int kGrowStep = 16 << 20;
constexpr int kDefaultGrowStep = 128 << 10;

std::uintptr_t pageBelow(std::uintptr_t address) {
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    return address / page * page;
}

std::uintptr_t programBreak() { return reinterpret_cast<std::uintptr_t>(sbrk(0)); }

}  // namespace

HeapAhead::HeapAhead() : populated_(pageBelow(programBreak())) { mallopt(M_TOP_PAD, kGrowStep); }

HeapAhead::~HeapAhead() { mallopt(M_TOP_PAD, kDefaultGrowStep); }

void HeapAhead::bringIn() {
    const std::uintptr_t end = pageBelow(programBreak());
    // The break moves down when malloc gives memory back; what lies below it stays ours.
    if (end <= populated_) {
        populated_ = end;
        return;
    }
    // Hints: where the system refuses them, pages come one by one as they are first written.
    // Huge pages where the system gives them on request: a fault, and a page-table entry, for
    // 2 MB at once instead of 512 pages.
#ifdef MADV_HUGEPAGE
    madvise(reinterpret_cast<void*>(populated_), end - populated_, MADV_HUGEPAGE);
#endif
    madvise(reinterpret_cast<void*>(populated_), end - populated_, MADV_POPULATE_WRITE);
    populated_ = end;
}
#else
HeapAhead::HeapAhead() = default;
HeapAhead::~HeapAhead() = default;
void HeapAhead::bringIn() {}
#endif

}  // namespace dxf

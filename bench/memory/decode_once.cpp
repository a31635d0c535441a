// Decodes one MTEXT label of a given shape and size and prints how much memory that took beyond
// the contents themselves: the peak of the process, a fresh one, less what it held before
// decoding. As the module reads a label (labelDisplayText: long contents without their tree), or
// with `tree` through the label's tree whatever its size (a root in an arena, parseMTextItem,
// renderPlainText).
// memory_bench.py runs it once for each shape.
//
// usage: decode_once SHAPE UNITS [tree]
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "mtext/item_arena.h"
#include "mtext/label_display.h"
#include "mtext/mtext_item.h"
#include "mtext/mtext_parser.h"
#include "mtext/plain_text_renderer.h"
#include "shapes.h"

namespace {

// The process's resident memory now, in bytes.
long residentBytes() {
    long pages = 0;
    long resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(statm);
    }
    return resident * sysconf(_SC_PAGESIZE);
}

long peakBytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss * 1024;
}

}  // namespace

int main(int argc, char** argv) {
    const bool tree = argc == 4 && std::string(argv[3]) == "tree";
    const tvr::bench::Shape* shape = argc == 3 || tree ? tvr::bench::shapeNamed(argv[1]) : nullptr;
    if (shape == nullptr) {
        std::fprintf(stderr, "usage: decode_once SHAPE UNITS [tree] (shapes: %s)\n",
                     tvr::bench::shapeNames().c_str());
        return 2;
    }
    const tvr::Text contents = shape->make(std::strtoul(argv[2], nullptr, 10));
    const long before = residentBytes();
    std::size_t shown = 0;
    if (tree) {
        tvr::ItemArena arena;
        tvr::MTextItemArray root(contents, tvr::kGroupItem, &arena);
        tvr::parseMTextItem(root);
        shown = tvr::renderPlainText(root).size();
    } else {
        shown = tvr::labelDisplayText(contents).size();
    }
    std::printf("%zu %ld %zu\n", contents.size(), peakBytes() - before, shown);
    return 0;
}

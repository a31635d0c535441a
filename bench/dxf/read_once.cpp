// Reads one drawing and exits: compare.sh runs it in a fresh process to take the CPU time and
// the peak memory of a reading as a user's first open of a drawing pays them.
#include <cstdio>

#include "dxf/drawing.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: dxf_read_once DRAWING.dxf\n");
        return 2;
    }
    const dxf::ReadResult result = dxf::readDrawing(argv[1]);
    if (!result) {
        std::fprintf(stderr, "%s\n", result.error().c_str());
        return 1;
    }
    std::printf("%zu entities\n", (*result)->database().entityCount());
    return 0;
}

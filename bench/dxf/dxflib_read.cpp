// dxflib reading a drawing through its callbacks, keeping nothing; compare.sh builds it when
// libdxflib-dev is installed.
#include <dxflib/dl_creationadapter.h>
#include <dxflib/dl_dxf.h>

#include <cstdio>

namespace {

struct Counter : DL_CreationAdapter {
    long entities = 0;
    void addLine(const DL_LineData&) override { ++entities; }
    void addPolyline(const DL_PolylineData&) override { ++entities; }
    void addText(const DL_TextData&) override { ++entities; }
    void addMText(const DL_MTextData&) override { ++entities; }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: dxflib_read FILE\n");
        return 2;
    }
    Counter counter;
    DL_Dxf dxf;
    if (!dxf.in(argv[1], &counter)) {
        std::fprintf(stderr, "dxflib_read: cannot read %s\n", argv[1]);
        return 1;
    }
    std::printf("%ld entities\n", counter.entities);
    return 0;
}

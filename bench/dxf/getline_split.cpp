// The floor that compare.sh measures a reader against: the file split into lines with
// std::getline, nothing kept.
#include <cstdio>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: getline_split FILE\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "getline_split: cannot open %s\n", argv[1]);
        return 1;
    }
    std::size_t lines = 0, bytes = 0;
    for (std::string line; std::getline(in, line);) {
        ++lines;
        bytes += line.size();
    }
    std::printf("%zu lines, %zu bytes\n", lines, bytes);
    return 0;
}

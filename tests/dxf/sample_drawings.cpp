/*
 * Finds the sample drawings that tests share and reads files as raw bytes for exact comparison.
 */
#include "sample_drawings.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace dxf::testing {

std::vector<std::filesystem::path> sampleDrawings() {
    const char* source = std::getenv("TVR_SOURCE_DIR");
    const std::filesystem::path folder =
        std::filesystem::path(source ? source : ".") / "tests" / "data" / "drawings";
    std::vector<std::filesystem::path> paths;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() == ".dxf") paths.push_back(entry.path());
    }
    if (paths.empty()) throw std::runtime_error("no drawings in " + folder.string());
    // Directory order is unspecified; sorting gives every run the same order.
    std::sort(paths.begin(), paths.end());
    return paths;
}

// A file that cannot be opened gives an empty string, not an error.
std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

}  // namespace dxf::testing

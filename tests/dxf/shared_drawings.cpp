/*
 * Collects the paths of the .dxf files in one folder and loads a file whole as raw bytes.
 */
#include "shared_drawings.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace dxf::testing {

std::vector<std::filesystem::path> sharedDrawings() {
    const char* source = std::getenv("TVR_SOURCE_DIR");
    const std::filesystem::path folder =
        std::filesystem::path(source ? source : ".") / ".." / "shared" / "drawings";
    std::vector<std::filesystem::path> paths;
    std::error_code error;
    // With the error_code overload a missing folder gives the end iterator, so the loop body does
    // not run.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        if (entry.path().extension() == ".dxf") paths.push_back(entry.path());
    }
    // directory_iterator promises no order.
    std::sort(paths.begin(), paths.end());
    return paths;
}

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

}  // namespace dxf::testing

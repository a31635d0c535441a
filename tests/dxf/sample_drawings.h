// Real drawings written by other programs (tests/data/drawings), for reading tests, and a file
// helper.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace dxf::testing {

// Every *.dxf in tests/data/drawings, sorted. The folder is part of the repository, so a
// missing or empty one is an error of the checkout and throws.
std::vector<std::filesystem::path> sampleDrawings();

std::string readFile(const std::filesystem::path& path);

}  // namespace dxf::testing

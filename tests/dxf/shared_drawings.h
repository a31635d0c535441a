// The real drawings beside the repository (../shared/drawings), for reading tests, and a file
// helper.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace dxf::testing {

// Every *.dxf in the shared drawings folder, sorted; empty when the folder is missing.
std::vector<std::filesystem::path> sharedDrawings();

std::string readFile(const std::filesystem::path& path);

}  // namespace dxf::testing

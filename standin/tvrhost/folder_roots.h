// The roots of the machine's folders, where the page's Open dialog can go when it goes up from
// the top of a folder: / on POSIX systems (folder_roots_posix.cpp), each drive on Windows
// (folder_roots_win32.cpp).
#pragma once

#include <filesystem>
#include <vector>

namespace tvrhost {

std::vector<std::filesystem::path> folderRoots();

}  // namespace tvrhost

/*
 * Turns the bit mask of logical drives into root paths, in the order of their letters.
 */
#include <windows.h>

#include "folder_roots.h"

namespace tvrhost {

std::vector<std::filesystem::path> folderRoots() {
    std::vector<std::filesystem::path> roots;
    const DWORD drives = GetLogicalDrives();
    for (int drive = 0; drive < 26; ++drive) {
        if ((drives & (DWORD{1} << drive)) == 0) continue;
        // Without the backslash, "C:" would mean the current folder of that drive.
        const wchar_t root[] = {static_cast<wchar_t>(L'A' + drive), L':', L'\\', L'\0'};
        roots.emplace_back(root);
    }
    return roots;
}

}  // namespace tvrhost

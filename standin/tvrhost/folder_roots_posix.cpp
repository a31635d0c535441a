/*
 * Names / as the one root, so going up ends there.
 */
#include "folder_roots.h"

namespace tvrhost {

std::vector<std::filesystem::path> folderRoots() { return {"/"}; }

}  // namespace tvrhost

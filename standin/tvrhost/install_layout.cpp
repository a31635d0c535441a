#include "install_layout.h"

#include "this_process.h"

namespace tvrhost {
namespace {

// name in the installed folder if it is there, else beside the executable. Relative to the
// working folder when the system cannot say where the executable is, and then still with a
// folder: a bare file name would have the system's loader search its own paths.
std::filesystem::path find(const char* installedFolder, const char* name) {
    std::filesystem::path folder = executableFolder();
    if (folder.empty()) folder = ".";
    const std::filesystem::path installed = folder / installedFolder / name;
    std::error_code ec;
    if (std::filesystem::exists(installed, ec)) return installed.lexically_normal();
    return folder / name;
}

}  // namespace

std::filesystem::path moduleFile() { return find(TVR_MODULE_FOLDER, "Tovrandi.arx"); }

std::filesystem::path pageFolder() { return find(TVR_DATA_FOLDER, "web"); }

}  // namespace tvrhost

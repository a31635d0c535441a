// Where tvrhost finds the module it loads and the page it serves: relative to its own
// executable, so that a tree runs wherever it is unpacked, under any root or folder.
//
// An installed tree keeps them in the folders that the build names relative to the executable's
// (TVR_MODULE_FOLDER and TVR_DATA_FOLDER, such as ../lib/x86_64-linux-gnu/tovrandi and
// ../share/tovrandi on Linux, the executable's own folder on Windows). The build tree keeps everything beside
// the executable. The installed place is looked at first, so that a stray file beside an
// installed tvrhost is never taken for its own.
#pragma once

#include <filesystem>

namespace tvrhost {

// Tovrandi.arx: in the installed module folder if it is there, else beside the executable.
std::filesystem::path moduleFile();

// The page's folder, web/: in the installed data folder if it is there, else beside the
// executable.
std::filesystem::path pageFolder();

}  // namespace tvrhost

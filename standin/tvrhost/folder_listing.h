// What the page's Open dialog shows of a folder on this machine, as a CAD program's Open dialog
// does: the folders in it and the DXF drawings (.dxf, any case), folders first, each by name;
// names starting with a dot are left out. Read-only: nothing here writes.
//
// The folder "" is the list of the machine's roots (folder_roots.h): / on POSIX systems, the
// drives on Windows. A folder's parent is the folder above it; a root's is that list where there
// is more than one root, else none.
//
// A folder with very many entries is listed in part: at most kListedEntries are kept, and the
// listing says it is cut.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "standin/result.h"

namespace tvrhost {

inline constexpr std::size_t kListedEntries = 5000;

struct FolderEntry {
    std::string name;  // UTF-8, as the page shows it
    std::string path;  // the full path, UTF-8
    bool folder = false;
    std::uint64_t size = 0;  // a drawing's size in bytes
};

struct FolderListing {
    std::string path;                   // "" for the list of roots
    std::optional<std::string> parent;  // "" for the list of roots
    std::vector<FolderEntry> entries;
    bool cut = false;
};

// The listing of the folder, or why it cannot be read.
standin::Result<FolderListing> listFolder(const std::filesystem::path& folder);

// {"path", "parent", "entries": [{"name", "path", "kind": "folder" | "drawing", "size"}], "cut"}
std::string listingJson(const FolderListing& listing);

}  // namespace tvrhost

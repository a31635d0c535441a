/*
 * Reads one folder into a FolderListing and writes such a listing as JSON. An empty path takes a
 * separate way, through the machine's roots, which look like folder entries so that the page can
 * open them the same way. Otherwise entries are filtered while the folder is read, bounded by two
 * limits, and sorted at the end. A failure to open the folder is returned as a message, while
 * trouble with a single entry does not end the listing.
 */
#include "folder_listing.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <system_error>

#include "folder_roots.h"
#include "standin/path_text.h"
#include "standin/text.h"

namespace tvrhost {

namespace fs = std::filesystem;

namespace {

// How many entries a listing looks at, drawings or not, before it stops: a folder of millions
// of files is cut rather than read whole.
constexpr std::size_t kEntriesLooked = 200000;

// More than four bytes are asked for, so a bare ".dxf" does not count and substr never starts
// before the name: "a.DXF" passes with five.
bool isDrawingName(const std::string& name) {
    return name.size() > 4 &&
           standin::equalsIgnoringAsciiCase(std::string_view(name).substr(name.size() - 4), ".dxf");
}

FolderListing rootsListing() {
    FolderListing listing;
    for (const fs::path& root : folderRoots()) {
        const std::string path = standin::utf8Of(root);
        listing.entries.push_back({path, path, true, 0});
    }
    return listing;
}

}  // namespace

standin::Result<FolderListing> listFolder(const fs::path& folder) {
    if (folder.empty()) return rootsListing();
    std::error_code error;
    // Normalizing takes out "." and ".." by text, so "/home/a/../b" is listed as "/home/b" and the
    // parent is worked out from that.
    const fs::path full = fs::absolute(folder, error).lexically_normal();
    fs::directory_iterator it(full, fs::directory_options::skip_permission_denied, error);
    if (error) {
        return standin::Failure{"cannot list " + standin::utf8Of(full) + ": " + error.message()};
    }
    FolderListing listing;
    listing.path = standin::utf8Of(full);
    if (full.has_relative_path()) {
        listing.parent = standin::utf8Of(full.parent_path());
    } else if (folderRoots().size() > 1) {
        listing.parent = "";
    }
    std::size_t looked = 0;
    for (; it != fs::directory_iterator(); it.increment(error)) {
        // The limits are tested before the entry is looked at. A folder with exactly 5000 entries
        // to show is complete, but one more entry of whatever kind, even a hidden file, marks it
        // as cut.
        if (error || ++looked > kEntriesLooked || listing.entries.size() == kListedEntries) {
            listing.cut = true;
            break;
        }
        const fs::path& path = it->path();
        std::string name = standin::utf8Of(path.filename());
        if (name.starts_with(".")) continue;
        // An entry whose type cannot be read answers false to both questions below and is left
        // out.
        std::error_code ignored;
        if (it->is_directory(ignored)) {
            listing.entries.push_back({std::move(name), standin::utf8Of(path), true, 0});
        } else if (isDrawingName(name) && it->is_regular_file(ignored)) {
            const std::uintmax_t size = it->file_size(ignored);
            // On an error file_size returns the largest uintmax_t, so 0 is put in its place.
            listing.entries.push_back(
                {std::move(name), standin::utf8Of(path), false, ignored ? 0 : size});
        }
    }
    // Sorting comes after the cut, so a cut listing holds the entries the system gave first, not
    // the first by name.
    std::sort(listing.entries.begin(), listing.entries.end(),
              [](const FolderEntry& a, const FolderEntry& b) {
                  // Names compare byte by byte: "B.dxf" comes before "a.dxf".
                  return a.folder != b.folder ? a.folder : a.name < b.name;
              });
    return listing;
}

std::string listingJson(const FolderListing& listing) {
    using nlohmann::json;
    // Made an array at once, since a default json is null and an empty folder must give [].
    json entries = json::array();
    for (const FolderEntry& entry : listing.entries) {
        entries.push_back({{"name", entry.name},
                           {"path", entry.path},
                           {"kind", entry.folder ? "folder" : "drawing"},
                           {"size", entry.size}});
    }
    // A null parent and an empty one differ: null means there is nowhere to go up to, while ""
    // sent back to listFolder gives the roots.
    const json body{{"path", listing.path},
                    {"parent", listing.parent ? json(*listing.parent) : json(nullptr)},
                    {"entries", std::move(entries)},
                    {"cut", listing.cut}};
    // A name that is not UTF-8 (a Linux file name may be any bytes) shows with replacement marks.
    return body.dump(-1, ' ', false, json::error_handler_t::replace);
}

}  // namespace tvrhost

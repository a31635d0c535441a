// Files as the stand-in reads and writes drawings: only regular files, and a file written anew
// is replaced whole or not at all. As below on POSIX systems (file_replace_posix.cpp); on
// Windows (file_replace_win32.cpp) the same guarantees with that system's means: a named
// temporary, Ctrl+C in place of the signals, and the folder's permissions for the new file.
//
// replaceFile writes the pieces, in order, as the whole new content of `path`:
//   - a path that names something other than a regular file (a folder, a device, a FIFO, a
//     socket) is refused and left alone;
//   - through symbolic links, the file they name is written and the links stay: a dangling
//     link creates the file it names, a loop of links is refused;
//   - an existing file keeps its permissions; a new one gets the usual ones (0666 less umask);
//   - a file the user may not write (its permissions, or to root a file without a single write
//     bit, which an editor refuses too) is refused as "it is read-only" and left alone;
//   - with `backup`, an existing file's content is first kept whole as FILE.bak beside it (one
//     generation: the .bak before is replaced), through the same renames, so that at every moment
//     the file holds its old content or the new, and the .bak a complete copy of an earlier one.
//     Its full name plus .bak, so that plan.dxf's never takes the place of plan.dwg's plan.bak;
//   - the data goes to a temporary file without a name (O_TMPFILE), linked in only once
//     complete and on disk; where the filesystem has no such files (or /proc, through which
//     they get their name, is missing), to a named temporary beside the target. Either way
//     its name fits wherever the target's name fits;
//   - SIGINT and SIGTERM wait while a save is under way, so that neither leaves a temporary
//     behind: the save completes or fails and cleans up, then the signal acts;
//   - the file and its folder are synced before success is reported.
// Pieces that lie within `source.bytes` are copied by the system from the file they are mapped
// from (POSIX), not through this process's memory; the content written is the same.
// On failure the message says why nothing was written (without the path).
#pragma once

#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "standin/result.h"

namespace dxf {

class FileMapping;

// Bytes mapped from a file (Document::bytes() and Document::mapping()); none by default.
struct MappedSource {
    std::string_view bytes;
    const FileMapping* mapping = nullptr;
};

inline constexpr char kBackupSuffix[] = ".bak";

// FILE.bak for FILE.
inline std::filesystem::path backupPath(const std::filesystem::path& file) {
    std::filesystem::path backup = file;
    backup += kBackupSuffix;
    return backup;
}

standin::Result<void> replaceFile(const std::filesystem::path& path,
                                  std::span<const std::string_view> pieces,
                                  MappedSource source = {}, bool backup = false);

}  // namespace dxf

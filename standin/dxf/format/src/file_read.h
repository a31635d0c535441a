// The whole of a regular file in memory, as Document::readFile parses it. The platform's side:
// file_read_posix.cpp (open, fstat, read; huge pages for a large file) and file_read_win32.cpp
// (CreateFileW, ReadFile). Anything but a regular file (a folder, a device, a FIFO, a socket) is
// refused at once, without waiting for a writer. A file that shrinks while it is read gives what
// was there.
#pragma once

#include <filesystem>
#include <memory>
#include <string_view>

#include "standin/result.h"

namespace dxf {

struct FileBytes {
    std::shared_ptr<const void> owner;  // holds the bytes
    std::string_view bytes;
};

// On failure the message says why without the path: "cannot open the file: ..." or "cannot
// read the file: ...".
standin::Result<FileBytes> readRegularFile(const std::filesystem::path& path);

}  // namespace dxf

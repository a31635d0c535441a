// The whole of a regular file in memory, as Document::readFile parses it. The platform's side:
// file_read_posix.cpp (open, fstat, mmap) and file_read_win32.cpp (CreateFileW, ReadFile).
// Anything but a regular file (a folder, a device, a FIFO, a socket) is refused at once,
// without waiting for a writer.
//
// On POSIX systems the file is mapped, not copied (unless it cannot be mapped): a copy costs more
// than all the parsing (the system clears every page of the copy first), and the mapped pages are
// the system's file cache, which the process need not hold once they are parsed: they come back
// from the file when read again. The price: the mapping shows what another program writes into the
// file later, so whoever writes the bytes out asks unchanged() first; a file that another program
// truncates while it is mapped faults on access. Replacing the file (a new file renamed over it, as
// editors and replaceFile save) leaves the mapped one intact. On Windows the bytes are a copy; a
// file that shrinks while it is read gives what was there.
#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string_view>

#include "standin/result.h"

namespace dxf {

// The bytes of a file mapped into memory.
class FileMapping {
  public:
    // False once the file has been written to since it was mapped (its size or modification
    // time moved).
    virtual bool unchanged() const = 0;
    // Parsing has reached `offset`: the pages before it may leave the process's memory, and
    // those after it are wanted soon.
    virtual void parsedUpTo(std::size_t offset) = 0;
    // The bytes from `begin` to `end` will not be read again soon: their pages may leave the
    // process's memory. Unlike parsedUpTo, it may be called from any thread, for any range.
    virtual void released(std::size_t begin, std::size_t end) const = 0;

  protected:
    ~FileMapping() = default;
};

struct FileBytes {
    std::shared_ptr<const void> owner;  // holds the bytes
    std::string_view bytes;
    FileMapping* mapping;  // held by owner; null when the bytes are a copy
};

// On failure the message says why without the path: "cannot open the file: ..." or "cannot
// read the file: ...".
standin::Result<FileBytes> readRegularFile(const std::filesystem::path& path);

}  // namespace dxf

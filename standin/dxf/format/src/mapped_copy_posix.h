// Copying the bytes of a mapped file (file_read.h) into another file on POSIX systems, by the
// system alone: the pages need not come back into this process. For replacing a file whose
// unchanged ranges come from the file a drawing was read from (file_replace_posix.cpp).
#pragma once

#include <cstddef>

#include "file_read.h"

namespace dxf {

// Appends up to `length` bytes of the mapped file from `offset` to the open file `to`; returns
// how many it copied: fewer, down to none, where the system cannot, and the caller writes the
// rest.
std::size_t copyMappedBytes(const FileMapping& mapping, int to, std::size_t offset,
                            std::size_t length);

}  // namespace dxf

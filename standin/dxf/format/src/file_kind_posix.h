// Why a file of a POSIX mode (as stat gives it) is no regular file, in the words both reading
// and replacing a file use: "it is a folder", "it is a device, not a regular file", ...
#pragma once

#include <string>

namespace dxf {

std::string notARegularFile(unsigned mode);

}  // namespace dxf

// The stand-in's small text helpers, shared by the host library, the DXF library and the host
// program.
#pragma once

#include <cstdint>
#include <string>

namespace standin {

// A handle as drawings and listings write it: upper-case hexadecimal without leading zeros,
// "0" for the null handle.
std::string handleText(std::uint64_t handle);

}  // namespace standin

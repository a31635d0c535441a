/*
 * Writes a handle as uppercase hexadecimal without leading zeros, collecting digits lowest first:
 * 42 gives "A2", then "2A".
 */
#include "standin/text.h"

namespace standin {

std::string handleText(std::uint64_t handle) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    if (handle == 0) return "0";
    std::string reversed;
    for (std::uint64_t v = handle; v != 0; v >>= 4) reversed += kDigits[v & 0xF];
    return {reversed.rbegin(), reversed.rend()};
}

}  // namespace standin

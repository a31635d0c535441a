// The scanning of byte_scan.h in plain C++, a byte at a time. Included by byte_scan.h alone.
#pragma once

#include <cstdint>
#include <string_view>

namespace dxf::scan {

inline std::uint64_t newlineBits(const char* p) {
    std::uint64_t bits = 0;
    for (std::size_t i = 0; i < kBlock; ++i) {
        bits |= std::uint64_t{p[i] == '\n'} << i;
    }
    return bits;
}

inline bool shortPlainDecimal(std::string_view text) {
    if (text.size() > 16) return false;
    bool digit = false;
    bool point = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            digit = true;
        } else if (c == '.' && !point) {
            point = true;
        } else if (c != '-' || i != 0) {
            return false;
        }
    }
    return digit;
}

}  // namespace dxf::scan

// The scanning of scan.h in plain C++, a unit at a time. Included by scan.h alone.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tvr::scan {

inline Marks markBlock(const char16_t* units, std::size_t count) { return markEach(units, count); }

inline bool plain(const char16_t* units, std::size_t count) { return plainEach(units, count); }

}  // namespace tvr::scan

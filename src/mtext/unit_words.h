// Four UTF-16 code units in one 64-bit word, for the scans of MTEXT decoding over runs of
// ordinary text: load and store four units, and mark the lanes that equal a unit or lie below a
// bound. The first unit in memory is the lowest lane only on a little-endian machine; elsewhere
// (kUsable false) callers scan unit by unit.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace tvr::word {

constexpr bool kUsable = std::endian::native == std::endian::little;
constexpr std::uint64_t kOnes = 0x0001'0001'0001'0001;
constexpr std::uint64_t kHighs = 0x8000'8000'8000'8000;

inline std::uint64_t load(const char16_t* units) {
    std::uint64_t word;
    std::memcpy(&word, units, sizeof word);
    return word;
}

inline void store(char16_t* units, std::uint64_t word) { std::memcpy(units, &word, sizeof word); }

// Marks (the high bit) in the lanes below `bound` (at most 0x8000): none when no lane is below
// it. A lane's borrow can mark a lane above it too, so only the lowest mark is sure to be true.
inline std::uint64_t below(std::uint64_t word, char16_t bound) {
    return (word - kOnes * bound) & ~word & kHighs;
}

inline std::uint64_t equal(std::uint64_t word, char16_t c) { return below(word ^ (kOnes * c), 1); }

inline std::size_t firstLane(std::uint64_t marks) {
    return static_cast<std::size_t>(std::countr_zero(marks)) / 16;
}

}  // namespace tvr::word

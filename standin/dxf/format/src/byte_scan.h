// The fast scanning of DXF reading: the one place where the bytes of a drawing are looked at many
// at a time. One interface, in two forms of which the TVR_SIMD build option chooses one:
// byte_scan_sse2.h with x86-64's SSE2 vector instructions, or byte_scan_portable.h in plain C++.
// Both give the same answers; the rest of the reader does not know which it has. They are inline,
// as each is asked about every line or value of a drawing:
//
//   std::uint64_t newlineBits(const char* p);
//     Bit i set where the byte at p + i is '\n', for the kBlock bytes from p (all readable).
//   bool shortPlainDecimal(std::string_view text);
//     Whether `text` is a decimal of at most 16 characters without exponent (such as -12.5):
//     digits with at most one point among them, at least one digit, and at most a minus sign in
//     front. The 16 bytes from text.data() must be readable, whatever text.size() is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace dxf::scan {

// The bytes newlineBits looks at in one call.
constexpr std::size_t kBlock = 64;

}  // namespace dxf::scan

#if !defined(TVR_SIMD)
#error "TVR_SIMD must be defined (1 or 0) by the build"
#elif TVR_SIMD
#include "byte_scan_sse2.h"
#else
#include "byte_scan_portable.h"
#endif

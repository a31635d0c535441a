// Whether a group's value holds what its code says: Document's check of every value of a file
// (document.cpp). The kinds of values and their careful parses are document.h's.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "byte_scan.h"
#include "dxf/document.h"
#include "dxf/group_lexer.h"

namespace dxf {

// The kind of value of a group code, as valueKindOf says: looked up, since every group of a file
// asks.
inline constexpr auto kValueKinds = [] {
    std::array<ValueKind, kLargestCode + 1> kinds{};
    for (int code = 0; code <= kLargestCode; ++code) kinds[code] = valueKindOf(code);
    return kinds;
}();
inline ValueKind kindOfValue(int code) { return kValueKinds[code]; }

// Whether `value` holds a value of `kind` as a group of `code` must: any text for kString, else
// a number, an integer or a hexadecimal handle, with blanks around it allowed (a reference,
// a handle of any code but 5 and 105, may also be empty). `readable` bytes from value.data()
// on may be read, at least value.size(). Inline, as every group of a file asks: a text, or a
// short decimal judged many bytes at a time, is answered without a further call.
bool valueHoldsInAnyForm(ValueKind kind, int code, std::string_view value);
inline bool valueHolds(ValueKind kind, int code, std::string_view value, std::size_t readable) {
    if (kind == ValueKind::kString) return true;
    if (kind == ValueKind::kReal && readable >= 16 && scan::shortPlainDecimal(value)) return true;
    return valueHoldsInAnyForm(kind, code, value);
}

// An object's own handle (group 5 or 105): one to sixteen hexadecimal digits with blanks around
// them allowed, and its value.
bool readHandle(std::string_view value, std::uint64_t& handle);

// What a message says a value of `kind` must be: "a number", "an integer"...
const char* kindName(ValueKind kind);

}  // namespace dxf

/*
 * Judges whether a group's value fits its kind, in two steps. A plain scan accepts the common
 * spellings without converting them with the library; whatever it turns down goes to a careful
 * parse, which also allows blanks around the value and has the final say. readHandle takes the
 * same two steps to get a handle's number.
 */
#include "value_check.h"

#include <charconv>
#include <cstdint>

#include "dxf/group_lexer.h"
#include "standin/text.h"

namespace dxf {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool valueParses(ValueKind kind, int code, std::string_view value) {
    switch (kind) {
        case ValueKind::kString:
            return true;
        case ValueKind::kReal: {
            double real;
            return parseReal(value, real);
        }
        case ValueKind::kInteger: {
            std::int64_t integer;
            return parseInteger(value, integer);
        }
        case ValueKind::kHandle: {
            // A reference may be empty (no object); an object's own handle may not.
            std::uint64_t handle;
            return parseHandle(value, handle) ||
                   (code != 5 && code != 105 && standin::trimBlanks(value).empty());
        }
    }
    return false;
}

// Quick checks for the common forms of values. True: the careful parse would accept the value;
// false: look closer.

// A plain decimal such as -12.5 or 1.0E-3, too short to overflow or underflow.
bool plainReal(std::string_view text) {
    const char* p = text.data();
    const char* const end = p + text.size();
    if (p != end && *p == '-') ++p;
    const char* const integerBegin = p;
    while (p != end && isDigit(*p)) ++p;
    const std::ptrdiff_t integerDigits = p - integerBegin;
    std::ptrdiff_t fractionDigits = 0;
    if (p != end && *p == '.') {
        const char* const fractionBegin = ++p;
        while (p != end && isDigit(*p)) ++p;
        fractionDigits = p - fractionBegin;
    }
    // At least one digit is needed on either side of the point: "5." and ".5" pass, "-" and "." do
    // not. With 200 digits a side and a two-digit exponent the size stays between about 1e-299 and
    // 1e299, inside a double's range.
    if (integerDigits + fractionDigits == 0 || integerDigits > 200 || fractionDigits > 200) {
        return false;
    }
    if (p != end && (*p == 'e' || *p == 'E')) {
        ++p;
        if (p != end && (*p == '-' || *p == '+')) ++p;
        const char* const exponentBegin = p;
        while (p != end && isDigit(*p)) ++p;
        // An exponent without digits, or with three or more, is left to the careful parse.
        if (p == exponentBegin || p - exponentBegin > 2) return false;
    }
    return p == end;
}

// Leading spaces (DXF right-aligns integers), a sign, at most 18 digits.
bool plainInteger(std::string_view text) {
    const char* p = text.data();
    const char* const end = p + text.size();
    while (p != end && *p == ' ') ++p;
    if (p != end && *p == '-') ++p;
    const char* const digits = p;
    while (p != end && isDigit(*p)) ++p;
    // Eighteen digits stay below 10^18, so they fit in 64 signed bits without a check for
    // overflow.
    return p == end && p != digits && p - digits <= 18;
}

// One to sixteen hexadecimal digits, and their value.
bool plainHandle(std::string_view text, std::uint64_t& value) {
    // Sixteen digits of four bits fill the 64 exactly, so no shift below loses a bit.
    if (text.empty() || text.size() > 16) return false;
    value = 0;
    for (char c : text) {
        // Setting bit 0x20 makes A to F lower case; digits are tested on the character itself.
        const char lower = static_cast<char>(c | 0x20);
        if (isDigit(c)) {
            value = value << 4 | static_cast<std::uint64_t>(c - '0');
        } else if (lower >= 'a' && lower <= 'f') {
            value = value << 4 | static_cast<std::uint64_t>(lower - 'a' + 10);
        } else {
            return false;
        }
    }
    return true;
}

// False is no verdict here: an empty reference, for one, fails plainHandle and is accepted by
// valueParses.
bool plainValue(ValueKind kind, std::string_view value) {
    switch (kind) {
        case ValueKind::kString:
            return true;
        case ValueKind::kReal:
            return plainReal(value);
        case ValueKind::kInteger:
            return plainInteger(value);
        case ValueKind::kHandle: {
            std::uint64_t handle;
            return plainHandle(value, handle);
        }
    }
    return false;
}

}  // namespace

bool parseReal(std::string_view text, double& value) {
    return standin::parseFiniteReal(standin::trimBlanks(text), value);
}

bool parseInteger(std::string_view text, std::int64_t& value) {
    text = standin::trimBlanks(text);
    // from_chars takes a minus sign but no plus.
    if (text.starts_with('+')) text.remove_prefix(1);
    if (text.empty()) return false;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

bool parseHandle(std::string_view text, std::uint64_t& value) {
    text = standin::trimBlanks(text);
    if (text.empty()) return false;
    // Digits of either case are taken, but no prefix: "0x1F" stops at the x and fails the test of
    // the end. A number over 64 bits fails by its error.
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    return error == std::errc() && end == text.data() + text.size();
}

bool readHandle(std::string_view value, std::uint64_t& handle) {
    // plainHandle may leave a partial number behind when it fails; a successful parseHandle
    // overwrites it. The handle counts only when the result is true.
    return plainHandle(value, handle) || parseHandle(value, handle);
}

bool valueHoldsInAnyForm(ValueKind kind, int code, std::string_view value) {
    return plainValue(kind, value) || valueParses(kind, code, value);
}

const char* kindName(ValueKind kind) {
    switch (kind) {
        case ValueKind::kReal:
            return "a number";
        case ValueKind::kInteger:
            return "an integer";
        case ValueKind::kHandle:
            return "a hexadecimal handle";
        case ValueKind::kString:
            break;
    }
    return "a text";
}

}  // namespace dxf

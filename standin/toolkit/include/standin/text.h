// The stand-in's small text helpers, shared by the host library, the DXF library and the host
// program: one definition of a handle's text, of the blanks around a value, of names that match
// whatever their case, and of a decimal number, so that every reader of a drawing or of the
// user's input agrees on what a value holds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace standin {

// A handle as drawings and listings write it: upper-case hexadecimal without leading zeros,
// "0" for the null handle.
std::string handleText(std::uint64_t handle);

// The text without the spaces and tabs around it.
constexpr std::string_view trimBlanks(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// Names of commands, sections, code pages and entity types match whatever their case. Only
// ASCII letters change: the user's locale must not change what a name matches (a Turkish
// locale would make "I" and "i" differ).
template <class Char>
constexpr Char asciiLower(Char c) {
    return c >= Char('A') && c <= Char('Z') ? Char(c - Char('A') + Char('a')) : c;
}
template <class Char>
constexpr Char asciiUpper(Char c) {
    return c >= Char('a') && c <= Char('z') ? Char(c - Char('a') + Char('A')) : c;
}

namespace detail {
template <class Char>
constexpr bool equalsIgnoringAsciiCase(std::basic_string_view<Char> a,
                                       std::basic_string_view<Char> b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (asciiLower(a[i]) != asciiLower(b[i])) return false;
    }
    return true;
}
}  // namespace detail

constexpr bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    return detail::equalsIgnoringAsciiCase(a, b);
}
constexpr bool equalsIgnoringAsciiCase(std::u16string_view a, std::u16string_view b) {
    return detail::equalsIgnoringAsciiCase(a, b);
}

// A decimal number, the whole text (an optional sign, digits with an optional point, an
// optional exponent), as the nearest double: a number too close to 0 for a double reads as 0
// with its sign, as other readers take it. False, and value unchanged, for anything else:
// other text, infinity, NaN, or a number too large for a double.
bool parseFiniteReal(std::string_view text, double& value);

}  // namespace standin

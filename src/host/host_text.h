// Texts across the host boundary: the host's texts are ACHAR strings, the module's are Text
// (UTF-16 code units). ACHAR is a 16-bit code unit wherever the host runs, but a distinct type
// (wchar_t on Windows, char16_t in the Linux stand-in), so texts are copied unit by unit instead
// of being reinterpreted.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>

#include "host/host.h"
#include "mtext/text.h"

namespace tvr {

static_assert(sizeof(ACHAR) == sizeof(Text::value_type), "the host's texts are UTF-16");

using HostText = std::basic_string<ACHAR>;

// Copies a host text into `out` (a Text, or an ItemText in its tree's memory); null gives the
// empty text.
template <class String>
void copyFromHost(const ACHAR* text, String& out) {
    const std::basic_string_view<ACHAR> units =
        text == nullptr ? std::basic_string_view<ACHAR>() : std::basic_string_view<ACHAR>(text);
    out.resize(units.size());
    std::copy(units.begin(), units.end(), out.begin());
}

// The module's copy of a host text; null gives the empty text.
inline Text textFromHost(const ACHAR* text) {
    Text out;
    copyFromHost(text, out);
    return out;
}

// A text in the host's character type, to hand to a host operation.
inline HostText hostText(const Text& text) { return HostText(text.begin(), text.end()); }

}  // namespace tvr

// The stand-in keeps its texts as std::u16string; the host's interface passes ACHAR texts, which
// are UTF-16 code units of another type on Windows (wchar_t). These copy between the two unit by
// unit; everywhere but Windows they are plain copies of one type.
#pragma once

#include <string>
#include <string_view>

#include "arx/platform.h"

namespace standin {

static_assert(sizeof(ACHAR) == sizeof(char16_t), "the host's texts are UTF-16");

using HostString = std::basic_string<ACHAR>;

// The stand-in's copy of a host text; null gives the empty text.
inline std::u16string fromHost(const ACHAR* text) {
    if (text == nullptr) return {};
    const std::basic_string_view<ACHAR> units(text);
    return std::u16string(units.begin(), units.end());
}

// A text in the host's character type, to hand out through the host's interface.
inline HostString toHost(std::u16string_view text) { return HostString(text.begin(), text.end()); }

}  // namespace standin

// Texts at the Windows API: its wide (UTF-16) strings to and from the stand-in's UTF-8, and the
// system's own words for an error code. Windows only. Paths are UTF-8 everywhere above the API
// calls, so that a Chinese path opens whatever the machine's ANSI code page is.
#pragma once

#include <string>
#include <string_view>

namespace standin {

// Neither fails: an unpaired surrogate or malformed UTF-8 becomes U+FFFD.
std::wstring toWide(std::string_view utf8);
std::string fromWide(std::wstring_view wide);

// The system's text for an error code (as GetLastError gives it), without its final full stop
// and line break; "error N" when the system has none.
std::string windowsErrorText(unsigned long code);

}  // namespace standin

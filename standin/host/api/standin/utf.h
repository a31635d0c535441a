// Conversions between the host's UTF-16 texts and UTF-8, for the stand-in's output and files.
// Never fail: an unpaired surrogate or a malformed UTF-8 sequence becomes U+FFFD.
#pragma once

#include <string>
#include <string_view>

namespace standin {

std::string toUtf8(std::u16string_view text);
// Appends one code point (at most U+10FFFF), as UTF-8 or as UTF-16.
void appendUtf8(std::string& out, char32_t c);
void appendUtf16(std::u16string& out, char32_t c);
std::u16string fromUtf8(std::string_view text);

}  // namespace standin

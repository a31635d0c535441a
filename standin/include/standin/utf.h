// Conversions between the host's UTF-16 texts and UTF-8, for the stand-in's output and files.
// Never fail: an unpaired surrogate or a malformed UTF-8 sequence becomes U+FFFD.
#pragma once

#include <string>
#include <string_view>

namespace standin {

std::string toUtf8(std::u16string_view text);
std::u16string fromUtf8(std::string_view text);

}  // namespace standin

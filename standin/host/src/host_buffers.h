// Text buffers that the host hands out and takes back with acutDelBuffer, counted.
#pragma once

#include <string>

#include "arx/platform.h"

namespace standin {

// A new zero-terminated copy of text, to be freed with acutDelBuffer.
ACHAR* newTextBuffer(const std::u16string& text);

}  // namespace standin

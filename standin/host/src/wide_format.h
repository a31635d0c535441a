// The one printf-style formatter behind swprintf_s, _scwprintf and acutPrintf. Each
// conversion is handed to the C library's snprintf, except %s and %c, whose arguments are
// host texts and code units. Supports flags, width and precision (also given as *), the
// length modifiers hh h l ll j z t L, and %d %i %u %o %x %X %c %s %S %f %F %e %E %g %G %a %A
// %p %%. %s and %ls take const ACHAR*, %S and %hs const char* (UTF-8). A malformed or
// unsupported conversion (%n among them) is copied to the output as written and consumes no
// argument.
#pragma once

#include <cstdarg>
#include <string>

#include "arx/platform.h"

namespace standin {

std::u16string formatText(const ACHAR* format, std::va_list args);

}  // namespace standin

// The lines a person types at a terminal: with libedit's line editing and history on POSIX
// systems (terminal_lines.h), read plainly from standard input on Windows
// (terminal_source_win32.cpp), where libedit is not built.
#pragma once

#include <istream>
#include <memory>

#include "line_source.h"

namespace tvrhost {

// Standard input and output are a terminal; `in` is standard input.
std::unique_ptr<LineSource> terminalLineSource(std::istream& in);

}  // namespace tvrhost

// The lines a person types at a terminal, edited and recalled, with Esc, Ctrl-C and Ctrl-D as
// keys of their own: libedit's on POSIX systems (terminal_lines.h), the console's keys edited by
// tvrhost itself on Windows (console_lines_win32.cpp), where libedit is not built.
#pragma once

#include <istream>
#include <memory>

#include "line_source.h"

namespace tvrhost {

// Standard input and output are a terminal; `in` is standard input.
std::unique_ptr<LineSource> terminalLineSource(std::istream& in);

}  // namespace tvrhost

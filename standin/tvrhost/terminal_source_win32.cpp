// The terminal's lines (terminal_source.h) on Windows: plain lines of the console, without
// line editing beyond the console's own.
#include "terminal_source.h"

namespace tvrhost {

std::unique_ptr<LineSource> terminalLineSource(std::istream& in) {
    return std::make_unique<StreamLines>(in);
}

}  // namespace tvrhost

// The host's `open PATH`: tvrhost goes on with another drawing, as if it had been started on it
// (without --overwrite), its output drawing NAME_tvr.dxf beside it until saveas names another.
//
// The drawing is read first: one that cannot be read is refused with the reading error and the
// current drawing stays open (a script stops there, as its next lines were meant for the other
// drawing). Then the current drawing's unsaved work is treated as `quit` treats it: saved to the
// output drawing when there is one (a failed save keeps the drawing open), else a person is asked
// before it is dropped, and a script's is dropped with a note. Only then does Host::switchTo
// hand the drawing read to the command loop. A file the page uploaded that is not opened is
// removed again.
#pragma once

#include <string>

#include "host_commands.h"

namespace tvrhost {

void runOpen(Host& host, const std::string& arguments);

// NAME_tvr.dxf beside NAME.dxf (any extension), as UTF-8.
std::string defaultOutputPath(const std::string& drawing);

}  // namespace tvrhost

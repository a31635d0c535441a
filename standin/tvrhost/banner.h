// What tvrhost says about itself: its version (--version) and the one line it starts with.
#pragma once

#include <string>

#include "standin/database.h"

namespace tvrhost {

// "tvrhost 0.1 (Tovrandi host stand-in)".
std::string versionLine();

// The start-up line: the program, the drawing, its DXF release and how many labels it holds,
// e.g. "tvrhost 0.1: plan.dxf, DXF R2018 (AC1032), 25 labels". dxfVersion is the drawing's
// $ACADVER.
std::string bannerLine(const std::string& drawing, const std::string& dxfVersion,
                       const AcDbDatabase& database);

}  // namespace tvrhost

// The name a drawing dropped onto the page is kept under, in the current drawing's folder. The
// name comes from the browser, so it is taken only as a plain file name that means the same on
// Linux and Windows: never a path, never a device.
#pragma once

#include <string>
#include <string_view>

#include "standin/result.h"

namespace tvrhost {

// The name as given when it is a plain name of a DXF drawing: UTF-8, at most 255 bytes, ending
// in .dxf (any case); no path separator (/ or \), no control character, none of Windows' <>:"|?*,
// not . or .., not ending in a dot or a space, and not a reserved Windows device name (CON, PRN,
// AUX, NUL, COM1-9, LPT1-9, with any extension). Else why it is refused.
standin::Result<std::string> checkUploadName(std::string_view name);

// The name's n-th choice when the ones before are taken: NAME.dxf, then "NAME (2).dxf",
// "NAME (3).dxf", ...
std::string numberedName(const std::string& name, int n);

}  // namespace tvrhost

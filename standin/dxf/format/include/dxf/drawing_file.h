// Whether a file holds a DXF drawing, told from its first lines, without reading it: what a save
// looks at before it replaces a file, so that a text, a spreadsheet or a script is never taken
// for a drawing and written over.
#pragma once

#include <filesystem>

namespace dxf {

// True for an ASCII DXF file (a byte order mark and blank space allowed before its first group,
// which is 0/SECTION or a 999 comment) and for a binary one (its sentinel). False for anything
// else, and for a file that cannot be read.
bool isDrawingFile(const std::filesystem::path& path);

}  // namespace dxf

// A label's whole state as bytes, and the label again from them: what the host's journal keeps
// of a placed label, so that a later run of the host makes the very same label on a fresh read
// of the drawing (same class, text, points, sizes, style, layer, colour, place and the handle it
// was copied from), which the drawing's writer then writes byte for byte as before.
//
// The bytes are this build's own (binary_fields.h): they are read back only by a host that
// writes them the same way, which the journal's version number stands for.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "arx/db.h"

namespace standin {

// The label's state; empty for an entity that is no TEXT or MTEXT label.
std::string labelSnapshot(const AcDbEntity& label);

// A new label outside any drawing, owned by the caller, equal in every field to the one the
// snapshot was taken of; null when the bytes are no snapshot or hold a value no label can have.
std::unique_ptr<AcDbEntity> labelFromSnapshot(std::string_view snapshot);

}  // namespace standin

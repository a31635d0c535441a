// The host's own one-line reports to the user, shared by every input source (a terminal, a
// script, a browser page): numbers and points as the user types them, and what a placed label
// became. Pure functions of the drawing; nothing here prints.
#pragma once

#include <string>
#include <string_view>

#include "arx/db.h"
#include "arx/ge.h"
#include "standin/database.h"

namespace standin {

// The shortest text that reads back as exactly this number: 331.43, -22, 1e+308.
std::string numberText(double value);

// "x,y", or "x,y,z" when z is not 0.
std::string pointText(const AcGePoint3d& point);

// Where a label shows: a TEXT's alignment point when it is justified, else its insertion point.
AcGePoint3d labelAnchor(const AcDbEntity& label);

// One line, without its line feed, about a label just added to the drawing: its handle, its
// text as stored and where it shows, e.g. `Placed A1 "161.86" at 331.43,-22`. Empty when the id
// names no label.
std::string placedLabelLine(const AcDbDatabase& database, AcDbObjectId id);
// The same line for another step done to a label (its verb first: "Undone", "Redone").
std::string labelLine(std::string_view verb, const AcDbDatabase& database, AcDbObjectId id);

}  // namespace standin

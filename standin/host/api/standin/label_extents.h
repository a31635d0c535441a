// The approximate outline of a TEXT or MTEXT label, for picking by point and by window (and for
// a page that shows the user what a pick would hit). It estimates glyph widths from the code units (no fonts are read), and considers height, width
// factor, rotation, justification or attachment, and an MTEXT label's width and line breaks.
#pragma once

#include <array>
#include <optional>

#include "arx/db.h"

namespace standin {

struct LabelOutline {
    std::array<AcGePoint3d, 4> corners;  // world x and y; a rectangle, possibly rotated
    double margin = 0;                   // slack around it for a pick by point
};

// Nothing for an entity that is no TEXT or MTEXT label.
std::optional<LabelOutline> labelOutline(const AcDbEntity& entity);
// The point lies inside the outline, or within its margin.
bool outlineHolds(const LabelOutline& outline, const AcGePoint3d& point);
// The whole outline lies inside the axis-aligned rectangle spanned by two corners.
bool outlineInside(const LabelOutline& outline, const AcGePoint3d& a, const AcGePoint3d& b);

}  // namespace standin

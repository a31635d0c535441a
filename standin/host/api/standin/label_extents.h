// The approximate outline of a TEXT or MTEXT label, for picking by point and by window, and the
// region around it where a pick by point hits it (which a page shows the user and tests the
// cursor against, so that both pick by the same rule). It estimates glyph widths from the code
// units (no fonts are read), and considers height, width factor, rotation, justification or
// attachment, and an MTEXT label's width and line breaks.
#pragma once

#include <array>
#include <optional>

#include "arx/db.h"

namespace standin {

// A rectangle, possibly rotated: its corners in turn, world x and y.
using Quad = std::array<AcGePoint3d, 4>;

struct LabelOutline {
    Quad corners;
    // Where a pick by point hits the label: the outline widened on every side by a tenth of
    // the text's height.
    Quad region;
};

// Nothing for an entity that is no TEXT or MTEXT label.
std::optional<LabelOutline> labelOutline(const AcDbEntity& entity);
// The point lies in the quadrilateral (convex, its corners in either turn), edges included.
bool quadHolds(const Quad& quad, const AcGePoint3d& point);
// The point lies in the outline's pick region.
bool outlineHolds(const LabelOutline& outline, const AcGePoint3d& point);
// The whole outline lies inside the axis-aligned rectangle spanned by two corners.
bool outlineInside(const LabelOutline& outline, const AcGePoint3d& a, const AcGePoint3d& b);

}  // namespace standin

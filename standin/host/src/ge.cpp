/*
 * Defines the shared tolerance and origin, and compares points by straight-line distance, the
 * limit itself included.
 */
#include "arx/ge.h"

#include <cmath>

AcGeTol AcGeContext::gTol;

const AcGePoint3d AcGePoint3d::kOrigin{0, 0, 0};

bool AcGePoint3d::isEqualTo(const AcGePoint3d& other, const AcGeTol& tol) const {
    double dx = x - other.x, dy = y - other.y, dz = z - other.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz) <= tol.equalPoint();
}

// The pick regions of labels in the compact binary form the page reads (api/labels), instead of
// JSON, which for a large drawing's hundreds of thousands of labels took seconds to make and to
// read and several times their size in memory.
//
// Each label a pick by point can hit is one record of 72 bytes, little-endian, in drawing order:
// its handle as an unsigned 64-bit integer, then the four corners of the region around it where a
// pick by point hits it (standin::labelOutline), x and y of each in turn, as 64-bit floats, so
// that the page tests the very regions the host picks by. A label that a pick by point cannot hit
// (not in model space, erased, or without an outline) has none.
#pragma once

#include <cstddef>
#include <span>
#include <string>

#include "arx/db.h"

namespace tvrhost {

inline constexpr std::size_t kLabelRegionBytes = 72;

// The records of the labels with these ids, in their order. Labels not built yet are built for
// the walk alone and not kept.
std::string labelRegions(const AcDbDatabase& database, std::span<const AcDbObjectId> ids);

}  // namespace tvrhost

/*
 * Packs the outlines of labels into one string of raw bytes, each record a handle followed by its
 * region's corners. Ids that are erased, cannot be read, lie outside model space or have no label
 * outline are passed over without a gap, so records must be matched by handle, not by position in
 * `ids`.
 */
#include "label_regions.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "standin/database.h"
#include "standin/inspect.h"
#include "standin/label_extents.h"

namespace tvrhost {

static_assert(std::endian::native == std::endian::little,
              "the records are written as the machine holds the numbers");

namespace {

template <typename T>
void append(std::string& out, T value) {
    char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    out.append(bytes, sizeof(T));
}

}  // namespace

std::string labelRegions(const AcDbDatabase& database, std::span<const AcDbObjectId> ids) {
    std::string out;
    // An upper bound, since ids passed over add nothing.
    out.reserve(ids.size() * kLabelRegionBytes);
    for (AcDbObjectId id : ids) {
        if (id.isErased()) continue;
        database.peekPassing(id, [&](const AcDbEntity* entity) {
            if (entity == nullptr || !standin::inModelSpace(*entity)) return;
            std::optional<standin::LabelOutline> outline = standin::labelOutline(*entity);
            if (!outline) return;
            append<std::uint64_t>(out, id.handle().value());
            // Only x and y are kept; z is dropped.
            for (const AcGePoint3d& corner : outline->region) {
                append(out, corner.x);
                append(out, corner.y);
            }
        });
    }
    return out;
}

}  // namespace tvrhost

// The labels' pick regions as the page reads them (api/labels): a record for each label a pick by
// point can hit, in drawing order, holding the very region the host's pick by point tests, and
// none for labels in paper space or in blocks.
#include "label_regions.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "../dxf/test_drawings.h"
#include "standin/label_extents.h"

namespace tvrhost {
namespace {

template <typename T>
T readAt(const std::string& bytes, std::size_t offset) {
    T value;
    std::memcpy(&value, bytes.data() + offset, sizeof(T));
    return value;
}

TEST(LabelRegionsTest, RecordsTheHandleAndPickRegionOfEachLabelAPickByPointCanHit) {
    std::unique_ptr<dxf::Drawing> drawing =
        dxf::testing::parse(dxf::testing::kDrawing2000);
    ASSERT_NE(drawing, nullptr);
    const AcDbDatabase& database = drawing->database();
    // Twice over, to show the order is the ids' own.
    std::vector<AcDbObjectId> ids = database.entityIds();
    const std::size_t count = ids.size();
    for (std::size_t i = count; i-- > 0;) ids.push_back(ids[i]);

    const std::string records = labelRegions(database, ids);

    // The block's TEXT and the paper space TEXT have none.
    const std::uint64_t expected[] = {0x2A, 0x2B, 0x2B, 0x2A};
    ASSERT_EQ(records.size(), std::size(expected) * kLabelRegionBytes);
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const std::size_t at = i * kLabelRegionBytes;
        EXPECT_EQ(readAt<std::uint64_t>(records, at), expected[i]);
        const AcDbEntity* label = dxf::testing::entityOf(*drawing, expected[i]);
        const standin::Quad region = standin::labelOutline(*label)->region;
        for (std::size_t corner = 0; corner < 4; ++corner) {
            EXPECT_EQ(readAt<double>(records, at + 8 + corner * 16), region[corner].x);
            EXPECT_EQ(readAt<double>(records, at + 16 + corner * 16), region[corner].y);
        }
    }
}

}  // namespace
}  // namespace tvrhost

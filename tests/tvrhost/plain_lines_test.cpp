// The plain lines the page draws as the host sends them (api/lines), and the drawing without them
// that the page's worker reads: a record is taken only where the viewer would draw just its
// straight segments, and the drawing left is the file without exactly the records taken.
#include "plain_lines.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <nlohmann/json.hpp>

#include "../dxf/test_drawings.h"

namespace tvrhost {
namespace {

using dxf::testing::dxfOf;

struct Answer {
    nlohmann::json header;
    std::vector<float> floats;
};

Answer read(const std::string& answer) {
    std::uint32_t length = 0;
    std::memcpy(&length, answer.data(), sizeof length);
    Answer out{nlohmann::json::parse(answer.substr(4, length)), {}};
    const std::size_t begin = (4 + length + 7) / 8 * 8;
    out.floats.resize((answer.size() - begin) / sizeof(float));
    std::memcpy(out.floats.data(), answer.data() + begin, out.floats.size() * sizeof(float));
    return out;
}

TEST(PlainLinesTest, TakesOnlyRecordsDrawnAsStraightSegmentsAndLeavesTheRestOfTheDrawing) {
    const std::string header = "0 SECTION|2 HEADER|9 $ACADVER|1 AC1015|0 ENDSEC|";
    // Kept: the TEXT, the arc polyline, the hidden line, the line of another extrusion, the line
    // without a layer, and the LINE in the block.
    const std::string kept =
        "0 TEXT|5 30|8 0|10 1|20 1|30 0|40 1|1 K1|"
        "0 LWPOLYLINE|5 33|8 EDGE|90 2|70 0|10 0|20 0|42 1.0|10 5|20 0|"
        "0 LINE|5 34|8 ROAD|60 1|10 0|20 0|30 0|11 1|21 1|31 0|"
        "0 LINE|5 35|8 ROAD|10 0|20 0|30 0|11 1|21 1|31 0|210 0|220 0|230 -1|"
        "0 LINE|5 36|10 0|20 0|30 0|11 1|21 1|31 0|";
    const std::string bytes = dxfOf(
        header + "0 SECTION|2 BLOCKS|0 BLOCK|8 0|2 B|0 LINE|8 0|10 0|20 0|11 9|21 9|0 ENDBLK|"
                 "0 ENDSEC|0 SECTION|2 ENTITIES|"
                 "0 LINE|5 31|8 ROAD|62 1|10 100|20 200|30 0|11 103|21 204|31 0|" + kept +
                 "0 LWPOLYLINE|5 32|8 EDGE|420 16711935|90 3|70 1|43 0.5|10 100|20 200|42 0|"
                 "10 110|20 200|10 110|20 210|0 ENDSEC|0 EOF");
    std::unique_ptr<dxf::Drawing> drawing = dxf::testing::parse(bytes);
    ASSERT_NE(drawing, nullptr);

    const PlainLines lines = plainLines(drawing->document(), drawing->codec());

    const Answer answer = read(lines.answer);
    EXPECT_EQ(answer.header["origin"], nlohmann::json::array({100, 200}));
    EXPECT_EQ(answer.header["bounds"], nlohmann::json::array({100, 200, 110, 210}));
    ASSERT_EQ(answer.header["groups"].size(), 2u);
    // By layer, then colour: the closed polyline's three sides, then the line.
    const nlohmann::json& edge = answer.header["groups"][0];
    EXPECT_EQ(edge["layer"], "EDGE");
    EXPECT_EQ(edge["colorIndex"], nullptr);
    EXPECT_EQ(edge["color"], 0xFF00FF);
    EXPECT_EQ(edge["floats"], 12);
    const nlohmann::json& road = answer.header["groups"][1];
    EXPECT_EQ(road["layer"], "ROAD");
    EXPECT_EQ(road["colorIndex"], 1);
    EXPECT_EQ(road["color"], nullptr);
    EXPECT_EQ(road["floats"], 4);
    const std::vector<float> expected = {0, 0, 10, 0, 10, 0, 10, 10, 10, 10, 0, 0, 0, 0, 3, 4};
    EXPECT_EQ(answer.floats, expected);

    const DrawingBytes rest =
        withoutRecords(DrawingBytes{{drawing->document().bytes()}, nullptr, nullptr}, lines);
    EXPECT_EQ(rest.joined(),
              dxfOf(header + "0 SECTION|2 BLOCKS|0 BLOCK|8 0|2 B|0 LINE|8 0|10 0|20 0|11 9|21 9|"
                             "0 ENDBLK|0 ENDSEC|0 SECTION|2 ENTITIES|" + kept +
                             "0 ENDSEC|0 EOF"));
}

}  // namespace
}  // namespace tvrhost

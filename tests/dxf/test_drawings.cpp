/*
 * Turns compact group lists into DXF bytes and takes a drawing through parsing, copying of labels
 * and writing for the tests. kHeader2000 is kept in the compact form and has to pass through
 * dxfOf, as it does at the start of kDrawing2000. parse and written record a failed expectation
 * and go on, returning null or an empty string, so a test still has to check what it gets.
 * ScratchFolder owns a directory under the system's temporary folder for as long as the object
 * lives.
 */
#include "test_drawings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "standin/host_text.h"
#include "standin/inspect.h"
#include "standin/path_text.h"

namespace dxf::testing {

std::string dxfOf(std::string_view groups) {
    std::string out;
    // The first space parts code from value, so later spaces stay in the value, but a value cannot
    // hold a bar. For example "0 SECTION|2 TABLES|" gives the four lines "  0", "SECTION", "  2"
    // and "TABLES"; the closing bar leaves nothing to read and adds no group.
    while (!groups.empty()) {
        const std::size_t bar = groups.find('|');
        const std::string_view group = groups.substr(0, bar);
        groups = bar == std::string_view::npos ? std::string_view() : groups.substr(bar + 1);
        const std::size_t space = group.find(' ');
        std::string code(group.substr(0, space));
        if (code.size() < 3) code.insert(0, 3 - code.size(), ' ');
        out += code + "\n" + std::string(group.substr(space + 1)) + "\n";
    }
    return out;
}

// Ends with a bar so that further sections can be appended. The entities of kDrawing2000 name the
// block records 1F and 1B as owners in group 330, and the hexadecimal seed 40 lies above the
// handles in use.
const std::string kHeader2000 =
    "0 SECTION|2 HEADER|9 $ACADVER|1 AC1015|9 $DWGCODEPAGE|3 ANSI_936|9 $HANDSEED|5 40|0 ENDSEC|"
    "0 SECTION|2 TABLES|0 TABLE|2 BLOCK_RECORD|5 1|"
    "0 BLOCK_RECORD|5 1F|330 1|100 AcDbSymbolTableRecord|100 AcDbBlockTableRecord|2 *Model_Space|"
    "0 BLOCK_RECORD|5 1B|330 1|100 AcDbSymbolTableRecord|100 AcDbBlockTableRecord|2 *Paper_Space|"
    "0 BLOCK_RECORD|5 24|330 1|100 AcDbSymbolTableRecord|100 AcDbBlockTableRecord|2 TAG|"
    "0 ENDTAB|0 ENDSEC|"
    "0 SECTION|2 BLOCKS|0 BLOCK|5 22|330 24|100 AcDbEntity|8 0|100 AcDbBlockBegin|2 TAG|"
    "0 TEXT|5 23|330 24|100 AcDbEntity|8 0|100 AcDbText|10 0.0|20 0.0|30 0.0|40 1.0|1 IN BLOCK|"
    "100 AcDbText|0 ENDBLK|5 25|330 24|100 AcDbEntity|8 0|100 AcDbBlockEnd|0 ENDSEC|";

// Needs kHeader2000 defined above it: objects like these are initialised in their order within the
// source file.
const std::string kDrawing2000 =
    dxfOf(kHeader2000 +
          "0 SECTION|2 ENTITIES|"
          "0 TEXT|5 2A|330 1F|100 AcDbEntity|8 \xD7\xAE\xBA\xC5|62 1|100 AcDbText|10 1.0|20 2.0|"
          "30 0.0|40 2.5|1 K1+200 \xD7\xAE|50 90.0|41 0.8|7 HZ|72 1|11 5.0|21 2.0|31 0.0|"
          "100 AcDbText|73 2|"
          "0 MTEXT|5 2B|102 {ACAD_XDICTIONARY|360 2C|102 }|330 1F|100 AcDbEntity|8 0|100 AcDbMText|"
          "10 7.0|20 8.0|30 0.0|40 3.0|41 10.0|71 5|3 {\\fSimSun;K1+|1 050\\U+4E00}|7 Standard|"
          "11 0.0|21 1.0|31 0.0|101 Embedded Object|70 1|10 99.0|1001 APP|1000 kept|"
          "0 LINE|5 2D|330 1F|100 AcDbEntity|8 0|100 AcDbLine|10 0|20 0|30 0|11 1|21 1|31 0|"
          "0 TEXT|5 2E|330 1B|100 AcDbEntity|67 1|8 0|100 AcDbText|10 3.0|20 4.0|30 0.0|40 1.0|"
          "1 PAPER|100 AcDbText|"
          "0 ENDSEC|0 EOF");

std::unique_ptr<Drawing> parse(const std::string& bytes) {
    ReadResult result = parseDrawing(bytes, "plan.dxf");
    EXPECT_EQ("", result.error());
    return result ? std::move(*result) : nullptr;
}

const AcDbEntity* entityOf(const Drawing& drawing, std::uint64_t handle) {
    return drawing.database().peek(drawing.database().idOf(AcDbHandle(handle)));
}

AcDbObjectId appendCopy(Drawing& drawing, std::uint64_t handle, const std::u16string& text,
                        AcGePoint3d at) {
    // The handle must name an entity of the drawing. One that is neither TEXT nor MTEXT is
    // appended as cloned, and text and at are not used.
    AcDbEntity* copy = AcDbEntity::cast(entityOf(drawing, handle)->clone());
    if (AcDbText* label = AcDbText::cast(copy)) {
        label->setTextString(standin::toHost(text).c_str());
        label->setPosition(at);
    } else if (AcDbMText* mlabel = AcDbMText::cast(copy)) {
        mlabel->setContents(standin::toHost(text).c_str());
        mlabel->setLocation(at);
    }
    const AcDbObjectId id = drawing.database().appendToModelSpace(copy);
    if (id.isNull()) delete copy;  // refused: still ours
    return id;
}

std::string written(const Drawing& drawing) {
    standin::Result<std::string> bytes = writeDrawing(drawing);
    EXPECT_EQ("", bytes.error());
    return bytes ? *bytes : std::string();
}

ScratchFolder::ScratchFolder() {
    std::mt19937_64 random(std::random_device{}());
    for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
        const std::filesystem::path candidate =
            std::filesystem::temp_directory_path() /
            ("tvr_save_" + std::to_string(random() % 1000000000));
        std::error_code error;
        // create_directory returns false for a name already taken, so path_ is set only to a
        // folder made here, and the destructor removes no other. After 100 failed attempts path_
        // stays empty.
        if (std::filesystem::create_directory(candidate, error)) path_ = candidate;
    }
}

ScratchFolder::~ScratchFolder() {
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
}

std::string ScratchFolder::names() const {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(path_)) {
        found.push_back(standin::utf8Of(entry.path().filename()));
    }
    std::sort(found.begin(), found.end());
    std::string out;
    // Files b.dxf and a.dxf give "a.dxf b.dxf"; an empty folder gives an empty string.
    for (const std::string& name : found) out += (out.empty() ? "" : " ") + name;
    return out;
}

}  // namespace dxf::testing

// Reading and saving files on Windows: paths outside the ANSI code page, devices and folders
// refused, a save that replaces the file whole and leaves nothing beside it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "dxf/document.h"
#include "dxf/drawing.h"
#include "sample_drawings.h"
#include "standin/path_text.h"
#include "test_drawings.h"

namespace dxf {
namespace {

using testing::appendCopy;
using testing::kDrawing2000;
using testing::parse;
using testing::ScratchFolder;
using testing::written;

// A Chinese folder and file name: no ANSI code page but 936 holds them, and this one is none.
TEST(DrawingTest, ReadsAndSavesUnderChinesePaths) {
    namespace fs = std::filesystem;
    ScratchFolder scratch;
    const fs::path folder = scratch / standin::pathFromUtf8("图纸");
    ASSERT_TRUE(fs::create_directory(folder));
    const fs::path target = folder / standin::pathFromUtf8("桩号.dxf");
    auto drawing = parse(kDrawing2000);
    EXPECT_EQ("", saveDrawing(*drawing, target).error());
    EXPECT_EQ(kDrawing2000, testing::readFile(target));

    // Read back, a label added, saved over itself: replaced whole, nothing left beside it.
    ReadResult read = readDrawing(target);
    ASSERT_TRUE(read) << read.error();
    appendCopy(**read, 0x2A, u"1", {0, 0, 0});
    const std::string expected = written(**read);
    EXPECT_EQ("", saveDrawing(**read, target).error());
    EXPECT_EQ(expected, testing::readFile(target));
    std::size_t entries = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        EXPECT_EQ("桩号.dxf", standin::utf8Of(entry.path().filename()));
        ++entries;
    }
    EXPECT_EQ(1u, entries);

    // A failure names the path as it was given, in UTF-8.
    const fs::path missing = folder / standin::pathFromUtf8("缺.dxf");
    EXPECT_TRUE(readDrawing(missing).error().starts_with(standin::utf8Of(missing) +
                                                         ": cannot open the file: "));
}

// Folders and devices are refused, reading or saving, and left as they are.
TEST(DrawingTest, RefusesWhatIsNoRegularFile) {
    namespace fs = std::filesystem;
    ScratchFolder scratch;
    fs::create_directory(scratch / "folder");
    { std::ofstream(scratch / "plan.dxf") << "old"; }
    const std::string folder = standin::utf8Of(scratch / "folder");
    EXPECT_EQ(folder + ": cannot read the file: it is a folder",
              readDrawing(scratch / "folder").error());
    EXPECT_EQ("NUL: cannot read the file: it is a device, not a regular file",
              readDrawing("NUL").error());
    auto drawing = parse(kDrawing2000);
    EXPECT_EQ(folder + ": it is a folder; only a regular file is replaced",
              saveDrawing(*drawing, scratch / "folder").error());
    EXPECT_EQ("NUL: it is a device, not a regular file; only a regular file is replaced",
              saveDrawing(*drawing, "NUL").error());
    const fs::path nowhere = scratch / "missing" / "plan.dxf";
    EXPECT_TRUE(saveDrawing(*drawing, nowhere)
                    .error()
                    .starts_with(standin::utf8Of(nowhere) +
                                 ": cannot create a temporary file beside it: "));
    EXPECT_TRUE(fs::is_directory(scratch / "folder"));
    EXPECT_EQ("old", testing::readFile(scratch / "plan.dxf"));
    EXPECT_EQ("folder plan.dxf", scratch.names());
}

}  // namespace
}  // namespace dxf

// What a save does to the file it replaces (tvrhost_fixture.h): keeps it as FILE.bak, never
// writes a read-only file, and never replaces a file that is no drawing.
#include <gtest/gtest.h>

#include <string>

#include "tvrhost_fixture.h"

namespace tvrhost_test {
namespace {

const std::string kPlace = "tvr\npick 85\npick 8C\nclick 1,2\n";
const std::string kPlaceAgain = "tvr\npick 85\npick 8C\nclick 5,6\n";

// A save over a file keeps what it held as FILE.bak, one generation; --no-backup keeps none.
TEST_F(TvrhostTest, ASaveKeepsTheFileItReplacesAsBak) {
    samplePlan();
    Outcome first =
        tvrhost({"-o", "out.dxf", "plan.dxf"}, kPlace + "save\n" + kPlaceAgain + "save\n");
    ASSERT_EQ(first.status, 0) << first.out << first.err;
    Outcome once = tvrhost({"-o", "once.dxf", "plan.dxf"}, kPlace);
    ASSERT_EQ(once.status, 0) << once.out << once.err;
    EXPECT_FALSE(fs::exists(dir_ / "once.dxf.bak")) << "a new file replaces nothing";
    EXPECT_TRUE(readFile(dir_ / "out.dxf.bak") == readFile(dir_ / "once.dxf"));
    const std::string second = readFile(dir_ / "out.dxf");

    Outcome third = tvrhost({"-o", "out.dxf", "plan.dxf"}, kPlace);
    ASSERT_EQ(third.status, 0) << third.out << third.err;
    EXPECT_TRUE(readFile(dir_ / "out.dxf.bak") == second);

    Outcome without = tvrhost({"--no-backup", "-o", "out.dxf", "plan.dxf"}, kPlaceAgain);
    ASSERT_EQ(without.status, 0) << without.out << without.err;
    EXPECT_TRUE(readFile(dir_ / "out.dxf.bak") == second);
    EXPECT_EQ(readFile(dir_ / "plan.dxf"), readFile(source("examples/road_plan.dxf")));
}

// A file the user may not write is refused and left as it was, even to root, as an editor does.
TEST_F(TvrhostTest, AReadOnlyTargetIsRefusedAndUntouched) {
    samplePlan();
    const fs::path target = copyIn(source("examples/road_plan.dxf"), "locked.dxf");
    const std::string before = readFile(target);
    fs::permissions(target,
                    fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    Outcome run = tvrhost({"-o", "locked.dxf", "plan.dxf"}, kPlace + "save\n");
    fs::permissions(target, fs::perms::owner_write, fs::perm_options::add);
    EXPECT_EQ(run.status, 1) << run.out << run.err;
    EXPECT_NE(run.out.find("Command: save\nNot saved: locked.dxf: it is read-only\n"),
              std::string::npos)
        << run.out;
    EXPECT_TRUE(readFile(target) == before);
    EXPECT_FALSE(fs::exists(dir_ / "locked.dxf.bak"));
}

// saveas never replaces a file that is no drawing; a script's saveas over another drawing stands
// as written, its old content kept as .bak; an empty file holds nothing to lose.
TEST_F(TvrhostTest, SaveAsReplacesOnlyDrawings) {
    samplePlan();
    writeFile(dir_ / "notes.txt", "K0+412.36 checked\n");
    Outcome text = tvrhost({"plan.dxf"}, kPlace + "saveas notes.txt\n");
    EXPECT_EQ(text.status, 1);
    EXPECT_NE(text.out.find("Command: saveas notes.txt\nNot saved: notes.txt is not a DXF "
                            "drawing; tvrhost replaces only drawings (save under another "
                            "name).\n"),
              std::string::npos)
        << text.out;
    EXPECT_EQ(readFile(dir_ / "notes.txt"), "K0+412.36 checked\n");

    const fs::path other = copyIn(source("tests/data/drawings/ezdxf_ASCII_R12.dxf"), "other.dxf");
    const std::string otherBefore = readFile(other);
    writeFile(dir_ / "empty.dxf", "");
    Outcome drawings = tvrhost({"plan.dxf"}, kPlace + "saveas other.dxf\nsaveas empty.dxf\n");
    EXPECT_EQ(drawings.status, 0) << drawings.out;
    EXPECT_NE(drawings.out.find("Saved other.dxf\nCommand: saveas empty.dxf\nSaved empty.dxf\n"),
              std::string::npos)
        << drawings.out;
    EXPECT_TRUE(readFile(other) == readFile(dir_ / "empty.dxf"));
    EXPECT_TRUE(readFile(dir_ / "other.dxf.bak") == otherBefore);
}

}  // namespace
}  // namespace tvrhost_test

// Undo and redo through tvrhost end to end (tvrhost_fixture.h): what they print, their ends, and
// the drawing saved after them, byte for byte.
#include <gtest/gtest.h>

#include <string>

#include "tvrhost_fixture.h"

namespace tvrhost_test {
namespace {

// Undoing every step gives back the opened drawing byte for byte, its handle seed included;
// redoing every step gives what the session without the undos saves.
TEST_F(TvrhostTest, UndoAndRedoRoundTripByteForByte) {
    const fs::path plan = samplePlan();
    const std::string opened = readFile(plan);
    Outcome undone =
        tvrhost({"-o", "undone.dxf", "plan.dxf"}, placements(3) + "undo\nu\nUNDO\nsave\n");
    ASSERT_EQ(undone.status, 0) << undone.out << undone.err;
    EXPECT_NE(undone.out.find("Command: undo\nUndone A3 \"161.86\" at 3,6\n"
                              "Command: u\nUndone A2 \"161.86\" at 2,4\n"
                              "Command: UNDO\nUndone A1 \"161.86\" at 1,2\n"),
              std::string::npos)
        << undone.out;
    EXPECT_TRUE(readFile(dir_ / "undone.dxf") == opened);

    Outcome straight = tvrhost({"-o", "straight.dxf", "plan.dxf"}, placements(3));
    ASSERT_EQ(straight.status, 0) << straight.out << straight.err;
    Outcome redone = tvrhost({"-o", "redone.dxf", "plan.dxf"},
                             placements(3) + "undo\nundo\nundo\nredo\nredo\nredo\n");
    ASSERT_EQ(redone.status, 0) << redone.out << redone.err;
    EXPECT_NE(redone.out.find("Command: redo\nRedone A1 \"161.86\" at 1,2\n"), std::string::npos)
        << redone.out;
    EXPECT_TRUE(readFile(dir_ / "redone.dxf") == readFile(dir_ / "straight.dxf"));
    expectEzdxfAccepts(
        dir_ / "redone.dxf", plan,
        {"85", "161.86", "1", "2", "85", "161.86", "2", "4", "85", "161.86", "3", "6"});
}

// Undo at the opened drawing and redo at the last step change nothing and say so; a placement
// after an undo drops what was undone, for good.
TEST_F(TvrhostTest, UndoAndRedoStopAtTheEndsAndAPlacementDropsTheRedoList) {
    samplePlan();
    Outcome run = tvrhost({"-o", "out.dxf", "plan.dxf"}, "undo\n" + placements(2) + "redo\nundo\n" +
                                                             placements(1, 9) + "redo\nlist\n");
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("Command: undo\nNothing to undo: the drawing is as it was opened.\n"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("Command: redo\nNothing to redo.\nCommand: undo\nUndone A2"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("Placed A3 \"161.86\" at 9,18\nCommand: redo\nNothing to redo.\n"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("\nA1      TEXT   1,2                   161.86\n"
                           "A3      TEXT   9,18                  161.86\n26 labels\n"),
              std::string::npos)
        << run.out;
    expectEzdxfAccepts(dir_ / "out.dxf", dir_ / "plan.dxf",
                       {"85", "161.86", "1", "2", "85", "161.86", "9", "18"});
}

// Unsaved means different from what was saved: undoing back to it leaves nothing to save.
TEST_F(TvrhostTest, UndoingBackToWhatWasSavedLeavesNothingToSave) {
    samplePlan();
    Outcome saved =
        tvrhost({"-o", "out.dxf", "plan.dxf"}, placements(1) + "save\nundo\nredo\nquit\n");
    ASSERT_EQ(saved.status, 0) << saved.out << saved.err;
    EXPECT_TRUE(saved.out.ends_with("Redone A1 \"161.86\" at 1,2\nCommand: quit\n")) << saved.out;

    Outcome opened = tvrhost({"plan.dxf"}, placements(1) + "undo\n");
    ASSERT_EQ(opened.status, 0) << opened.out << opened.err;
    EXPECT_TRUE(opened.out.ends_with("Undone A1 \"161.86\" at 1,2\n")) << opened.out;
}

}  // namespace
}  // namespace tvrhost_test

// `open PATH` end to end (tvrhost_fixture.h): tvrhost goes on with another drawing as if started
// on it, the work on the one before saved or dropped as quit would, its journal ended and the
// new drawing's own journal kept; a file that cannot be read leaves the session as it was.
#include <gtest/gtest.h>

#include <string>

#include "tvrhost_fixture.h"

namespace tvrhost_test {
namespace {

constexpr char kSecondOpened[] =
    "tvrhost 0.1: second.dxf, DXF R2010 (AC1024), 24 labels\n"
    "Output drawing: second_tvr.dxf (save writes it; saveas PATH chooses another)\n";

// The work before the switch goes to the output drawing (or, with none, is dropped with quit's
// note); the drawing opened gets NAME_tvr.dxf beside it and takes the work after the switch.
TEST_F(TvrhostTest, OpenSavesTheWorkAsQuitDoesAndGoesOnWithTheOtherDrawing) {
    const fs::path plan = samplePlan();
    const fs::path second = copyIn(plan, "second.dxf");
    const std::string opened = readFile(plan);
    Outcome run = tvrhost({"-o", "out.dxf", "plan.dxf"},
                          placements(1) + "open second.dxf\n" + placements(1, 2) + "list\n");
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_NE(
        run.out.find("Command: open second.dxf\nSaved out.dxf\n" + std::string(kSecondOpened)),
        std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("\nA1      TEXT   2,4                   161.86\n25 labels\n"),
              std::string::npos)
        << run.out;
    EXPECT_TRUE(run.out.ends_with("Saved second_tvr.dxf\n")) << run.out;
    expectEzdxfAccepts(dir_ / "out.dxf", plan, {"85", "161.86", "1", "2"});
    expectEzdxfAccepts(dir_ / "second_tvr.dxf", second, {"85", "161.86", "2", "4"});
    EXPECT_TRUE(readFile(plan) == opened && readFile(second) == opened);
    EXPECT_TRUE(journalNames().empty());

    Outcome dropped = tvrhost({"plan.dxf"}, placements(1) + "open \"second.dxf\"\nquit\n");
    ASSERT_EQ(dropped.status, 0) << dropped.out << dropped.err;
    EXPECT_NE(dropped.out.find("Command: open \"second.dxf\"\nUnsaved changes dropped: there is no "
                               "output drawing (use -o OUT.dxf or saveas PATH).\n" +
                               std::string(kSecondOpened)),
              std::string::npos)
        << dropped.out;
    EXPECT_TRUE(journalNames().empty());
}

// What cannot be read is refused with the reading error: a script stops there, its work left in
// the journal of the drawing it was on, and nothing is switched or saved.
TEST_F(TvrhostTest, OpenOfWhatCannotBeReadStopsAScriptOnTheSameDrawing) {
    samplePlan();
    writeFile(dir_ / "notes.dxf", "not a drawing\n");
    fs::create_directories(dir_ / "folder.dxf");
    const struct {
        std::string path, error;
    } rows[] = {
        {"notes.dxf", "<stdin>:5: notes.dxf:1: expected a group code, got 'not a drawing'\n"},
        {"missing.dxf", "<stdin>:5: missing.dxf: cannot open the file: "},
        {"folder.dxf", "<stdin>:5: folder.dxf: cannot read the file: it is a folder\n"},
    };
    for (const auto& row : rows) {
        Outcome run =
            tvrhost({"-o", "out.dxf", "plan.dxf"}, placements(1) + "open " + row.path + "\nsave\n");
        EXPECT_EQ(run.status, 1) << row.path << "\n" << run.out << run.err;
        EXPECT_NE(run.out.find(row.error), std::string::npos) << row.path << "\n" << run.out;
        EXPECT_EQ(run.out.find("Saved"), std::string::npos) << row.path << "\n" << run.out;
        EXPECT_FALSE(fs::exists(dir_ / "out.dxf")) << row.path;
        ASSERT_EQ(journalNames().size(), 1u) << row.path;
        EXPECT_TRUE(journalNames()[0].starts_with("plan-")) << journalNames()[0];
        fs::remove_all(journals());
    }
    EXPECT_TRUE(fs::exists(dir_ / "notes.dxf")) << "a file of the user's is never removed";
}

// A session killed after a switch has kept the work on the drawing it switched to in that
// drawing's journal, which the next start on it recovers; the journal of the drawing before
// ended with its saved work.
TEST_F(TvrhostTest, TheJournalFollowsTheSwitch) {
    const fs::path plan = samplePlan();
    copyIn(plan, "second.dxf");
    {
        RunningProgram killed(tvrhostProgram(), {"-o", "out.dxf", "plan.dxf"}, dir_);
        killed.send(placements(1) + "open second.dxf\n" + placements(1, 2));
        ASSERT_TRUE(killed.waitFor("Saved out.dxf")) << killed.shown();
        ASSERT_TRUE(killed.waitFor("Placed ")) << killed.shown();
        killed.kill();
    }
    ASSERT_EQ(journalNames().size(), 1u);
    EXPECT_TRUE(journalNames()[0].starts_with("second-")) << journalNames()[0];
    Outcome recovered = tvrhost({"--recover", "second.dxf"}, "list\n");
    EXPECT_EQ(recovered.status, 0) << recovered.out << recovered.err;
    EXPECT_NE(recovered.out.find("\nRecovered: 1 label placed "), std::string::npos)
        << recovered.out;
    EXPECT_NE(recovered.out.find("\nA1      TEXT   2,4                   161.86\n25 labels\n"),
              std::string::npos)
        << recovered.out;
    expectEzdxfAccepts(dir_ / "out.dxf", plan, {"85", "161.86", "1", "2"});
}

}  // namespace
}  // namespace tvrhost_test

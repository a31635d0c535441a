// The journal and recovery end to end (tvrhost_fixture.h): a tvrhost killed as a crash kills it
// (SIGKILL, TerminateProcess) is recovered by the next start exactly; a journal is kept or dropped
// as chosen, and one made for a drawing that changed since is not applied.
#include <gtest/gtest.h>

#include <string>

#include "tvrhost_fixture.h"

namespace tvrhost_test {
namespace {

// Killed after its n-th placement was reported, tvrhost loses none of them: --recover and save
// write what the session that was not killed writes.
TEST_F(TvrhostTest, AKilledSessionIsRecoveredExactly) {
    samplePlan();
    for (int n : {1, 2, 10}) {
        const std::string where = std::to_string(n) + " placements";
        Outcome whole = tvrhost({"-o", "whole.dxf", "plan.dxf"}, placements(n));
        ASSERT_EQ(whole.status, 0) << where << "\n" << whole.out << whole.err;
        {
            RunningProgram killed(tvrhostProgram(), {"-o", "out.dxf", "plan.dxf"}, dir_);
            killed.send(placements(n));
            for (int i = 1; i <= n; ++i) {
                ASSERT_TRUE(killed.waitFor("Placed ")) << where << "\n" << killed.shown();
            }
            killed.kill();
        }
        EXPECT_FALSE(fs::exists(dir_ / "out.dxf")) << where;
        ASSERT_EQ(journalNames().size(), 1u) << where;
        EXPECT_TRUE(journalNames()[0].starts_with("plan-")) << journalNames()[0];
        EXPECT_TRUE(journalNames()[0].ends_with(".journal")) << journalNames()[0];

        Outcome recovered = tvrhost({"--recover", "-o", "out.dxf", "plan.dxf"}, "save\n");
        ASSERT_EQ(recovered.status, 0) << where << "\n" << recovered.out << recovered.err;
        EXPECT_NE(recovered.out.find("\nRecovered: " + std::to_string(n) +
                                     (n == 1 ? " label placed " : " labels placed ")),
                  std::string::npos)
            << recovered.out;
        EXPECT_TRUE(readFile(dir_ / "out.dxf") == readFile(dir_ / "whole.dxf")) << where;
        EXPECT_TRUE(journalNames().empty()) << where << ": a clean end removes the journal";
        fs::remove(dir_ / "out.dxf");
    }
}

// A script that stopped leaves its work in the journal. The next script keeps it and says so;
// --recover brings back the state of the last step, redo list included; --discard-recovery
// drops it.
TEST_F(TvrhostTest, AJournalIsKeptRecoveredOrDroppedAsChosen) {
    fs::path plan = samplePlan();
    const std::string stopped = placements(2) + "undo\nfrobnicate\n";
    Outcome first = tvrhost({"plan.dxf"}, stopped);
    EXPECT_EQ(first.status, 1);
    EXPECT_NE(first.err.find("tvrhost: the unsaved changes are kept in the journal: start tvrhost "
                             "on plan.dxf again to recover them\n"),
              std::string::npos)
        << first.err;
    ASSERT_EQ(journalNames().size(), 1u);

    Outcome kept = tvrhost({"plan.dxf"}, "list\n");
    EXPECT_EQ(kept.status, 0) << kept.err;
    EXPECT_NE(kept.err.find("tvrhost: an earlier session on plan.dxf did not end cleanly: 1 label "
                            "placed "),
              std::string::npos)
        << kept.err;
    EXPECT_NE(kept.err.find("Its journal is kept: start tvrhost with --recover to recover the "
                            "work, or with --discard-recovery to drop it"),
              std::string::npos)
        << kept.err;
    EXPECT_TRUE(kept.out.ends_with("24 labels\n")) << kept.out;
    ASSERT_EQ(journalNames().size(), 1u);

    Outcome recovered = tvrhost({"--recover", "plan.dxf"}, "list\nredo\nundo\nundo\nundo\nquit\n");
    EXPECT_EQ(recovered.status, 0) << recovered.out << recovered.err;
    EXPECT_NE(recovered.out.find("\nA1      TEXT   1,2                   161.86\n25 labels\n"),
              std::string::npos)
        << recovered.out;
    EXPECT_NE(recovered.out.find("Command: redo\nRedone A2 \"161.86\" at 2,4\n"
                                 "Command: undo\nUndone A2 \"161.86\" at 2,4\n"
                                 "Command: undo\nUndone A1 \"161.86\" at 1,2\n"
                                 "Command: undo\nNothing to undo"),
              std::string::npos)
        << recovered.out;
    EXPECT_TRUE(journalNames().empty());

    tvrhost({"plan.dxf"}, stopped);
    Outcome dropped = tvrhost({"--discard-recovery", "--overwrite", "plan.dxf"}, "save\n");
    EXPECT_EQ(dropped.status, 0) << dropped.out << dropped.err;
    EXPECT_NE(dropped.out.find("\nDropped the unsaved work of an earlier session: 1 label placed "),
              std::string::npos)
        << dropped.out;
    EXPECT_TRUE(journalNames().empty());
    EXPECT_TRUE(readFile(plan) == readFile(source("examples/road_plan.dxf")));
}

// A journal is applied only to the very drawing it was made on: once another program changed
// the drawing, it is set aside and said so, and the session goes on with a journal of its own.
TEST_F(TvrhostTest, AJournalOfAChangedDrawingIsNotApplied) {
    fs::path plan = samplePlan();
    tvrhost({"plan.dxf"}, placements(1) + "frobnicate\n");
    ASSERT_EQ(journalNames().size(), 1u);
    std::string edited = readFile(plan);
    edited.replace(edited.find("K0+100"), 6, "K0+101");
    writeFile(plan, edited);

    Outcome run = tvrhost({"--recover", "-o", "out.dxf", "plan.dxf"}, "save\n");
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_NE(run.err.find("tvrhost: warning: the journal of an earlier session on plan.dxf was "
                           "made for the drawing as it was then, and it has changed since; it is "
                           "not applied, kept as "),
              std::string::npos)
        << run.err;
    EXPECT_EQ(run.out.find("Recovered"), std::string::npos) << run.out;
    EXPECT_TRUE(readFile(dir_ / "out.dxf") == edited);
    ASSERT_EQ(journalNames().size(), 1u);
    EXPECT_TRUE(journalNames()[0].ends_with(".journal.old")) << journalNames()[0];
}

}  // namespace
}  // namespace tvrhost_test

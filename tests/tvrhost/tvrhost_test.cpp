// tvrhost end to end (tvrhost_fixture.h): what runs on every platform.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "tvrhost_fixture.h"

namespace tvrhost_test {
namespace {

// The committed sample is exactly what its generator writes, so the two never drift apart.
TEST_F(TvrhostTest, SampleIsWhatItsGeneratorWrites) {
    // The generator runs under Python, so without it the test is skipped, not failed, and the skip
    // message gives the reason.
    if (!linuxAtHand()) GTEST_SKIP() << "the generator is Python: " << kNoLinuxHere;
    // The generator writes to made.dxf in the test's own folder, so running the test does not
    // touch the committed sample.
    Outcome run = runProgram(
        python(), {source("tools/make_sample.py").string(), (dir_ / "made.dxf").string()}, dir_);
    ASSERT_EQ(run.status, 0) << run.err;
    // The files are compared inside EXPECT_TRUE because EXPECT_EQ would print both whole drawings
    // on a mismatch and bury the hint about what to run.
    EXPECT_TRUE(readFile(dir_ / "made.dxf") == readFile(source("examples/road_plan.dxf")))
        << "run tools/make_sample.py and commit examples/road_plan.dxf";
}

// A usage error has its own exit status, 2, and prints its reason plus the help hint on standard
// error only. Status 1 is for runs whose arguments are well formed but whose files cannot be used.
TEST_F(TvrhostTest, BadArgumentsAreUsageErrors) {
    fs::path plan = samplePlan();
    struct Row {
        std::vector<std::string> args;
        std::string message;
    };
    // The last row spells one file in two ways, ./plan.dxf and plan.dxf, so comparing the two
    // arguments as text would not find that they are the same drawing.
    const Row rows[] = {
        {{}, "tvrhost: no drawing given\n"},
        {{"--frobnicate", "plan.dxf"}, "tvrhost: unknown option --frobnicate\n"},
        {{"plan.dxf", "-o"}, "tvrhost: option -o needs a value\n"},
        {{"plan.dxf", "other.dxf"}, "tvrhost: one drawing at a time, got 2\n"},
        {{"-o", "./plan.dxf", "plan.dxf"},
         "tvrhost: the output drawing ./plan.dxf is the input drawing; add --overwrite to "
         "write over it\n"},
    };
    for (const Row& row : rows) {
        Outcome run = tvrhost(row.args);
        std::string where = "args:";
        for (const std::string& arg : row.args) where += " " + arg;
        EXPECT_EQ(run.status, 2) << where;
        EXPECT_EQ(run.err, row.message + "Try 'tvrhost --help' for more information.\n") << where;
        EXPECT_EQ(run.out, "") << where;
    }
    // The row that names the input as its output must be refused before anything is written, so
    // the plan still has the sample's bytes after all the rows.
    EXPECT_EQ(readFile(plan), readFile(source("examples/road_plan.dxf")));
}

// Help that was asked for is a success: it goes to standard output with status 0, while the hint
// after a usage error goes to standard error.
TEST_F(TvrhostTest, HelpShowsUsageAndSucceeds) {
    Outcome run = tvrhost({"--help"});
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(run.out.starts_with("Usage: tvrhost [options] DRAWING.dxf\n")) << run.out;
    EXPECT_EQ(run.err, "");
}

// help lists what the command stack holds: the loaded module's command, by name and group.
TEST_F(TvrhostTest, HelpListsTheCommandsTheModuleAdded) {
    // The returned path is not needed here; the call is made for the plan.dxf it puts in the test
    // folder.
    samplePlan();
    // The second argument is the script given on standard input. It has no quit: reaching its end
    // finishes the run with status 0.
    Outcome run = tvrhost({"plan.dxf"}, "help\n");
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    // The newline and two spaces in front tie the match to the start of a listed row, and the
    // space after the name keeps out longer names that begin with quit.
    EXPECT_NE(run.out.find("\n  quit "), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("\n  tvr          added by tvrApp\n"), std::string::npos) << run.out;
}

// These command lines are well formed, so each failure is status 1 and not the usage status 2.
TEST_F(TvrhostTest, UnreadableInputFailsWithAMessageNamingIt) {
    // DXF alternates a group code line with a value line. After the pair 0/TEXT a number is due,
    // and abc stands in its place.
    writeFile(dir_ / "garbled.dxf", "  0\nSECTION\n  2\nENTITIES\n  0\nTEXT\nabc\n");
    // The length 22 is given because the text holds a NUL at its end: 18 characters, CR, LF, 0x1A
    // and NUL. Without the length the string would stop before the NUL.
    writeFile(dir_ / "binary.dxf", std::string("AutoCAD Binary DXF\r\n\x1a\0", 22) + "xx");
    writeFile(dir_ / "empty.dxf", "");
    struct Row {
        std::vector<std::string> args;
        std::string mustName;
    };
    // In the script row the drawing is bad too, yet the message has to name the missing script. In
    // the module row the drawing exists, so the module is the only thing that cannot be found.
    const Row rows[] = {
        {{"missing.dxf"}, "missing.dxf"},
        {{"garbled.dxf"}, "garbled.dxf:"},
        {{"binary.dxf"}, "binary.dxf"},
        {{"empty.dxf"}, "empty.dxf"},
        {{"--script", "missing.tvr", "garbled.dxf"}, "missing.tvr"},
        {{"--module", "nowhere/Tovrandi.arx", "../plan.dxf"}, "Tovrandi.arx"},
    };
    // The module row runs inside sub, so ../plan.dxf leads back to the copy made in the test
    // folder.
    fs::create_directories(dir_ / "sub");
    copyIn(source("examples/road_plan.dxf"), "plan.dxf");
    for (const Row& row : rows) {
        std::string where = "args:";
        for (const std::string& arg : row.args) where += " " + arg;
        std::vector<std::string> args = row.args;
        // The module row is told apart by its mustName text and goes through runProgram, which
        // takes the working directory. Changing that text in the table without changing it here
        // would send the row down the other branch.
        Outcome run =
            row.mustName == "Tovrandi.arx"
                ? runProgram(tvrhostProgram(), {"--module", "nowhere/Tovrandi.arx", "../plan.dxf"},
                             dir_ / "sub")
                : tvrhost(args);
        EXPECT_EQ(run.status, 1) << where << "\n" << run.err;
        EXPECT_TRUE(run.err.starts_with("tvrhost: ")) << where << "\n" << run.err;
        EXPECT_NE(run.err.find(row.mustName), std::string::npos) << where << "\n" << run.err;
        // Even the opening line with the drawing's name and label count must not appear when an
        // input cannot be read.
        EXPECT_EQ(run.out, "") << where;
    }
    EXPECT_EQ(readFile(dir_ / "garbled.dxf"), "  0\nSECTION\n  2\nENTITIES\n  0\nTEXT\nabc\n");
}

// Every drawing is listed and saved unchanged: the output has the input's bytes.
TEST_F(TvrhostTest, ListAndSaveUnchangedKeepsEveryByte) {
    std::vector<fs::path> drawings{source("examples/road_plan.dxf")};
    // The order in which a directory is walked is unspecified; that does no harm, since each
    // drawing is checked on its own.
    for (const auto& entry : fs::directory_iterator(source("tests/data/drawings"))) {
        if (entry.path().extension() == ".dxf") drawings.push_back(entry.path());
    }
    // The sample plus five drawings from the data folder. Without this count an emptied folder
    // would leave the loop almost nothing to check and the test would still pass; adding a drawing
    // means raising the number.
    ASSERT_EQ(drawings.size(), 6u);
    for (const fs::path& drawing : drawings) {
        fs::path input = copyIn(drawing);
        Outcome run = tvrhost({"-o", "out.dxf", input.filename().string()}, "list\nsave\nquit\n");
        EXPECT_EQ(run.status, 0) << drawing << "\n" << run.out << run.err;
        EXPECT_NE(run.out.find("\nCommand: save\nSaved out.dxf\nCommand: quit\n"),
                  std::string::npos)
            << drawing << "\n"
            << run.out;
        // Both files are compared with the source drawing, not with each other, so a run that
        // changed the copy and the output alike would still be caught.
        EXPECT_TRUE(readFile(dir_ / "out.dxf") == readFile(drawing)) << drawing;
        EXPECT_TRUE(readFile(input) == readFile(drawing)) << drawing;
        // The next round must not find this round's output, or a save that wrote nothing could be
        // judged by an old file.
        fs::remove(dir_ / "out.dxf");
    }
}

// A drawing of another program (AC1027, Chinese MTEXT): two labels inside blocks, picked by
// handle; the copy goes to model space.
TEST_F(TvrhostTest, LabelsInAnotherProgramsDrawing) {
    fs::path drawing = source("tests/data/drawings/viewer_dxf_1.dxf");
    fs::path input = copyIn(drawing);
    // There is no save command: out.dxf is written because the script ends with an output drawing
    // named by -o.
    Outcome run = tvrhost({"-o", "out.dxf", input.filename().string()},
                          "tvr\npick 2BE\npick DE4\nclick 7,8\nlist\n");
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("\nDE4     MTEXT  4395.154,1570.436     600   (not in model space"),
              std::string::npos)
        << run.out;
    // The four strings are the handle of the label that was copied (the first pick), the new text,
    // and its x and y.
    expectEzdxfAccepts(dir_ / "out.dxf", input, {"2BE", "1387", "7", "8"});
}

// An R12 drawing written without handles: its labels get handles in memory for picking, and
// the result has none on disk either.
TEST_F(TvrhostTest, DrawingWithoutHandlesStaysWithout) {
    // Each label stops before its text, group 1, which is added when the file is put together.
    // Neither has a group 5, the one that would carry a handle.
    const std::string label1 = "  0\nTEXT\n  8\nROAD\n 10\n1.0\n 20\n2.0\n 30\n0.0\n 40\n2.5\n";
    const std::string label2 = "  0\nTEXT\n  8\nROAD\n 10\n1.0\n 20\n8.0\n 30\n0.0\n 40\n2.5\n";
    // The file has no header section to state a version, and the opening line checked below must
    // still report R12.
    writeFile(dir_ / "r12.dxf", "  0\nSECTION\n  2\nENTITIES\n" + label1 + "  1\nK1+200.50\n" +
                                    label2 + "  1\nK1+050\n  0\nENDSEC\n  0\nEOF\n");
    Outcome run = tvrhost({"-o", "out.dxf", "r12.dxf"}, "tvr\npick 1\npick 2\nclick 30,40\n");
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_TRUE(run.out.starts_with("tvrhost 0.1: r12.dxf, DXF R12 (AC1009), 2 labels\n"))
        << run.out;
    std::string out = readFile(dir_ / "out.dxf");
    // The whole line is searched for, so a 5 within a coordinate or a height does not count as a
    // handle's group code.
    EXPECT_EQ(out.find("\n  5\n"), std::string::npos) << out;
    // Both labels share K1, so the value is 200.50 - 50 = 150.50. The new label comes last, with
    // the layer ROAD and height 2.5 of the labels it was made from, at the clicked point.
    expectPythonPrints("list_texts.py", {dir_ / "out.dxf"}, {},
                       "K1+200.50 ROAD 2.5 (1.0, 2.0, 0.0)\nK1+050 ROAD 2.5 (1.0, 8.0, 0.0)\n"
                       "150.50 ROAD 2.5 (30.0, 40.0, 0.0)\n0 errors\n");
}

// The first run picks by handle, the second by point, and both must be accepted at the same
// prompts. The move lines place nothing; only a click is answered by a Placed line. The text is
// looked for inside the output, since the demo lists the drawing before it.
const char kDemoTranscriptStart[] =
    "Command: tvr\n"
    "\n"
    "选择第一个桩号: pick 85\n"
    "选择第二个桩号: pick 8C\n"
    "move 320,-30\n"
    "move 330,-25\n"
    "click 331.43,-22\n"
    "Placed A1 \"161.86\" at 331.43,-22\n"
    "Command: tvr\n"
    "\n"
    "选择第一个桩号: pick 100,18\n"
    "选择第二个桩号: pick -1.5,18\n"
    "click 50,30\n"
    "Placed A2 \"100\" at 50,30\n"
    "Command: list\n";

TEST_F(TvrhostTest, DemoScriptWritesTheNewLabel) {
    fs::path plan = samplePlan();
    // Saving into a folder that does not exist fails, as FailedSaveSaysWhyAndFails shows, so the
    // demo's out folder is made first.
    fs::create_directories(dir_ / "out");
    Outcome run = tvrhost({"--script", source("examples/demo.tvr").string(), "plan.dxf"});
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(
        run.out.starts_with("tvrhost 0.1: plan.dxf, DXF R2010 (AC1024), 24 labels\n"
                            "Command: list\nhandle  type   position              text\n"))
        << run.out;
    EXPECT_NE(run.out.find(kDemoTranscriptStart), std::string::npos) << run.out;
    // The list shows an MTEXT label's content with its formatting codes, not only the words a
    // viewer would display.
    EXPECT_NE(run.out.find("\n9B      MTEXT  1130,-75              "
                           "{\\fSimSun|b1|i0|c134|p2;某某公路平面图}\n"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("TEXT   331.43,-22            161.86\n"), std::string::npos) << run.out;
    EXPECT_TRUE(
        run.out.ends_with("Command: saveas out/road_plan_result.dxf\n"
                          "Saved out/road_plan_result.dxf\n"
                          "Command: quit\n"))
        << run.out;
    // Two groups of four, one for each new label: handle copied from, text, x, y. The second run
    // picked its first label by the point 100,18, and this ties that pick to handle 78.
    expectEzdxfAccepts(dir_ / "out/road_plan_result.dxf", plan,
                       {"85", "161.86", "331.43", "-22", "78", "100", "50", "30"});
    EXPECT_TRUE(readFile(plan) == readFile(source("examples/road_plan.dxf")));
}

// The picks in the other order copy the MTEXT label; the value is the same. The script comes
// on standard input and the drawing is saved at its end, without a save command.
TEST_F(TvrhostTest, ScriptEndSavesToTheOutputDrawing) {
    fs::path plan = samplePlan();
    Outcome run =
        tvrhost({"-o", "result.dxf", "plan.dxf"}, "tvr\npick 8C\npick 85\nclick 200.5,-40.25\n");
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_TRUE(run.out.ends_with(
        "click 200.5,-40.25\nPlaced A1 \"161.86\" at 200.5,-40.25\nSaved result.dxf\n"))
        << run.out;
    // The first pick is now 8C, so that is the handle the copy is compared with, while the value
    // stays 161.86: the order of the picks does not turn it negative.
    expectEzdxfAccepts(dir_ / "result.dxf", plan, {"8C", "161.86", "200.5", "-40.25"});
}

// Chinese names open everywhere: the drawing, the script and the output named on the command
// line (on Windows they reach the program as its wide command line).
TEST_F(TvrhostTest, ChinesePathsOpen) {
    // The u8 literals make the path from UTF-8 on every platform. A plain char literal would be
    // read in the platform's own narrow encoding, which on Windows need not be UTF-8.
    fs::create_directory(dir_ / fs::path(u8"图纸"));
    copyIn(source("examples/road_plan.dxf"), "plan.dxf");
    fs::rename(dir_ / "plan.dxf", dir_ / fs::path(u8"图纸/桩号.dxf"));
    writeFile(dir_ / fs::path(u8"脚本.tvr"), "tvr\npick 85\npick 8C\nclick 1,2\n");
    Outcome run = tvrhost({"--script", "脚本.tvr", "-o", "图纸/结果.dxf", "图纸/桩号.dxf"});
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_TRUE(run.out.starts_with("tvrhost 0.1: 图纸/桩号.dxf, DXF R2010 (AC1024), 24 labels\n"))
        << run.out;
    EXPECT_TRUE(run.out.ends_with("Placed A1 \"161.86\" at 1,2\nSaved 图纸/结果.dxf\n")) << run.out;
    EXPECT_TRUE(fs::exists(dir_ / fs::path(u8"图纸/结果.dxf")));
}

TEST_F(TvrhostTest, InputDrawingIsNeverWrittenWithoutOverwrite) {
    fs::path plan = samplePlan();
    const std::string original = readFile(plan);
    const std::string run1 = "tvr\npick 85\npick 8C\nclick 1,2\nsave\n";
    // A save that fails does not stop the script: quit still runs and reports the dropped changes,
    // but the exit status stays 1.
    Outcome noOutput = tvrhost({"plan.dxf"}, run1 + "quit\n");
    EXPECT_EQ(noOutput.status, 1) << noOutput.out;
    EXPECT_NE(noOutput.out.find("Command: save\nNo output drawing: use saveas PATH"),
              std::string::npos)
        << noOutput.out;
    EXPECT_TRUE(noOutput.out.ends_with(
        "Command: quit\nUnsaved changes dropped: there is no output drawing (use -o OUT.dxf or "
        "saveas PATH).\n"))
        << noOutput.out;

    // The save inside run1 already fails here and would give status 1 by itself, so it is the
    // message below that shows saveas was refused too.
    Outcome saveAsInput = tvrhost({"plan.dxf"}, run1 + "saveas ./plan.dxf\n");
    EXPECT_EQ(saveAsInput.status, 1);
    EXPECT_NE(saveAsInput.out.find("Command: saveas ./plan.dxf\nNot saved: ./plan.dxf is the "
                                   "drawing that was opened"),
              std::string::npos)
        << saveAsInput.out;
    // This has to be checked before the next run, which writes over the plan on purpose.
    EXPECT_TRUE(readFile(plan) == original);

    Outcome overwrite = tvrhost({"--overwrite", "plan.dxf"}, run1);
    EXPECT_EQ(overwrite.status, 0) << overwrite.out;
    EXPECT_NE(overwrite.out.find("Saved plan.dxf\n"), std::string::npos) << overwrite.out;
    // The plan now holds the new label, so a fresh copy of the sample serves as the drawing before
    // the change.
    fs::path before = copyIn(source("examples/road_plan.dxf"), "before.dxf");
    expectEzdxfAccepts(plan, before, {"85", "161.86", "1", "2"});
}

// A script saved by a Windows editor: byte order mark, CRLF line ends, upper-case commands.
TEST_F(TvrhostTest, ScriptFromAWindowsEditorRuns) {
    fs::path plan = samplePlan();
    // The escape \xBF may be followed directly by TVR because T is not a hex digit; a command
    // starting with a letter from A to F would be swallowed into the escape.
    writeFile(dir_ / "win.tvr",
              "\xEF\xBB\xBFTVR\r\npick 85\r\n\r\n# comment\r\npick 8C\r\nclick 1,2\r\nSAVEAS "
              "out.dxf\r\n");
    Outcome run = tvrhost({"--script", "win.tvr", "plan.dxf"});
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    // The whole output is compared, which shows that the blank line and the comment are neither
    // echoed nor taken as an answer to the second prompt, and that commands are echoed in the case
    // they were written in.
    EXPECT_EQ(run.out,
              "tvrhost 0.1: plan.dxf, DXF R2010 (AC1024), 24 labels\n"
              "Command: TVR\n\n选择第一个桩号: pick 85\n选择第二个桩号: pick 8C\nclick 1,2\n"
              "Placed A1 \"161.86\" at 1,2\nCommand: SAVEAS out.dxf\nSaved out.dxf\n");
    expectEzdxfAccepts(dir_ / "out.dxf", plan, {"85", "161.86", "1", "2"});
}

TEST_F(TvrhostTest, BadScriptLineStopsTheScriptWithoutSaving) {
    fs::path plan = samplePlan();
    writeFile(dir_ / "bad.tvr", "tvr\npick 85\n# the second pick is missing\nlist\nsave\n");
    Outcome run = tvrhost({"--script", "bad.tvr", "-o", "out.dxf", "plan.dxf"});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.out.find("选择第二个桩号: list\nbad.tvr:4: "), std::string::npos) << run.out;
    EXPECT_EQ(run.err, "tvrhost: the script stopped at its first bad line, bad.tvr:4\n");
    EXPECT_FALSE(fs::exists(dir_ / "out.dxf"));

    Outcome unknown = tvrhost({"-o", "out.dxf", "plan.dxf"},
                              "tvr\npick 85\npick 8C\nclick 1,2\nfrobnicate\nsave\n");
    EXPECT_EQ(unknown.status, 1);
    EXPECT_TRUE(
        unknown.out.ends_with("Command: frobnicate\n<stdin>:5: unknown command "
                              "\"frobnicate\"\nScript stopped; the changes were not "
                              "saved.\n"))
        << unknown.out;
    EXPECT_FALSE(fs::exists(dir_ / "out.dxf"));
}

TEST_F(TvrhostTest, FailedSaveSaysWhyAndFails) {
    samplePlan();
    // The list after the failed save must still run, yet its success does not clear the failure
    // from the exit status.
    Outcome run = tvrhost({"plan.dxf"}, "saveas no/such/folder/out.dxf\nlist\n");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.out.find("Command: saveas no/such/folder/out.dxf\nNot saved: "),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("Command: list\n"), std::string::npos) << run.out;
}

// A label placed at the edge of a double's range is listed with its exact coordinates.
TEST_F(TvrhostTest, ListShowsExactCoordinates) {
    samplePlan();
    // 1e308 lies just below the largest double, about 1.8e308. -1e-400 is smaller than any double
    // can hold and becomes zero, which must be listed as 0 without a minus sign.
    Outcome run = tvrhost({"plan.dxf"}, "tvr\npick 85\npick 8C\nclick 1e308,-1e-400\nlist\n");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("  TEXT   1e+308,0              161.86\n"), std::string::npos)
        << run.out;
}

// In a script a pick that selects nothing stops the script at that line, named; none still
// reaches the command as an empty pick, and the script goes on.
TEST_F(TvrhostTest, ScriptStopsAtAPickThatSelectsNothing) {
    samplePlan();
    struct Row {
        std::string pick, reason;
    };
    // One row for each way to miss: a point with nothing there, a handle not in the drawing, a
    // handle of something other than a label, and a window holding no label.
    const Row rows[] = {
        {"pick 0,-200", "no label at 0,-200"},
        {"pick 999", "no entity with handle 999"},
        {"pick 39", "that is a LINE, not a label"},
        {"window 0,0 1,1", "no label lies wholly inside 0,0 1,1"},
    };
    for (const Row& row : rows) {
        writeFile(dir_ / "miss.tvr", "tvr\npick 85\n" + row.pick + "\nclick 1,2\n");
        Outcome run = tvrhost({"--script", "miss.tvr", "-o", "out.dxf", "plan.dxf"});
        EXPECT_EQ(run.status, 1) << row.pick;
        // The output ends with the reason itself. Nothing had been placed, so no line about
        // unsaved changes follows, unlike in BadScriptLineStopsTheScriptWithoutSaving.
        EXPECT_TRUE(
            run.out.ends_with("选择第二个桩号: " + row.pick + "\nmiss.tvr:3: " + row.reason + "\n"))
            << run.out;
        EXPECT_EQ(run.err, "tvrhost: the script stopped at its first bad line, miss.tvr:3\n");
        EXPECT_FALSE(fs::exists(dir_ / "out.dxf"));
    }
    // The empty pick ends the command at its first prompt, so help is read at the command prompt
    // and not as a second pick.
    Outcome none = tvrhost({"plan.dxf"}, "tvr\nNone\nhelp\n");
    EXPECT_EQ(none.status, 0) << none.out << none.err;
    EXPECT_NE(none.out.find("选择第一个桩号: None\nCommand: help\n"), std::string::npos)
        << none.out;
}

// A script line has a length limit: a longer one stops the script, named, without being read
// whole or shown; an endless one (/dev/zero) ends the same way. A folder is no script.
TEST_F(TvrhostTest, ScriptLinesAreBoundedAndAFolderIsNoScript) {
    samplePlan();
    // With the two characters of "# " in front the line is exactly 65536 bytes, the longest
    // allowed; the y added further down makes it 65537.
    const std::string limit(65536 - 2, 'x');
    writeFile(dir_ / "fits.tvr", "# " + limit + "\nlist\n");
    Outcome fits = tvrhost({"--script", "fits.tvr", "plan.dxf"});
    EXPECT_EQ(fits.status, 0) << fits.err;
    EXPECT_TRUE(fits.out.ends_with("24 labels\n")) << fits.out.substr(0, 200);

    writeFile(dir_ / "long.tvr", "list\n# " + limit + "y\nlist\n");
    Outcome tooLong = tvrhost({"--script", "long.tvr", "plan.dxf"});
    EXPECT_EQ(tooLong.status, 1);
    EXPECT_TRUE(tooLong.out.ends_with("long.tvr:2: the line is longer than 65536 bytes\n"))
        << tooLong.out.substr(0, 200);
    // The refused line is nearly all x, so a short run of them is enough to show that part of it
    // was printed.
    EXPECT_EQ(tooLong.out.find("xxxx"), std::string::npos);
    EXPECT_EQ(tooLong.err, "tvrhost: the script stopped at its first bad line, long.tvr:2\n");

    // /dev/zero never gives a line end, so a reader that looked for one before checking the length
    // would not finish.
    if (linuxAtHand()) {
        Outcome endless = tvrhost({"--script", "/dev/zero", "plan.dxf"});
        EXPECT_EQ(endless.status, 1);
        EXPECT_LT(endless.out.size(), 200u);
        EXPECT_EQ(endless.err, "tvrhost: the script stopped at its first bad line, /dev/zero:1\n");
    } else {
        // A printed note is used because GTEST_SKIP would leave the test here and the folder check
        // below would not run.
        std::cout << "the endless script (/dev/zero) is left to the Linux build: " << kNoLinuxHere
                  << "\n";
    }

    fs::create_directories(dir_ / "folder");
    Outcome folder = tvrhost({"--script", "folder", "plan.dxf"});
    EXPECT_EQ(folder.status, 1);
    EXPECT_EQ(folder.err, "tvrhost: cannot read script folder: it is a folder\n");
    EXPECT_EQ(folder.out, "");
}

// Control characters from a script or a drawing never reach the terminal as they are.
TEST_F(TvrhostTest, ControlCharactersAreShownNotSent) {
    samplePlan();
    // ESC [2J is the sequence that clears a terminal. ESC is shown in caret form as ^[, so the
    // text becomes ^[[2J, both where the line is echoed and where the error quotes it.
    Outcome run = tvrhost({"plan.dxf"}, "\x1b[2Jlist\n");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.out.find("Command: ^[[2Jlist\n<stdin>:1: unknown command \"^[[2Jlist\"\n"),
              std::string::npos)
        << run.out;
    EXPECT_EQ(run.out.find('\x1b'), std::string::npos);
}

TEST_F(TvrhostTest, VersionNamesTheProgram) {
    Outcome run = tvrhost({"--version"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "tvrhost 0.1 (Tovrandi host stand-in)\n");
}

// A run that fails prints the module's message and leaves the drawing as it was; the next
// prompt starts on a line of its own.
TEST_F(TvrhostTest, FailedOrCancelledRunsChangeNothing) {
    samplePlan();
    // Three runs that place nothing: a label without a usable number, an escape at the second
    // prompt, and an escape while placing. The codes in 9B hold digits, such as c134, and these
    // must not be taken for its number.
    Outcome run = tvrhost({"-o", "out.dxf", "plan.dxf"},
                          "tvr\npick 9B\ntvr\npick 85\nescape\ntvr\npick 85\npick 8C\n"
                          "move 5,5\nescape\nquit\n");
    // A failed or cancelled run is not a bad script line: the script carries on to quit and the
    // status is 0.
    EXPECT_EQ(run.status, 0) << run.out;
    // With nothing changed, quit writes no output drawing even though -o names one.
    EXPECT_FALSE(fs::exists(dir_ / "out.dxf"));
    EXPECT_EQ(run.out,
              "tvrhost 0.1: plan.dxf, DXF R2010 (AC1024), 24 labels\n"
              "Command: tvr\n\n选择第一个桩号: pick 9B\n\r\n选择的第一个文字无法提取有效数字:\n"
              "Command: tvr\n\n选择第一个桩号: pick 85\n选择第二个桩号: escape\n"
              "Command: tvr\n\n选择第一个桩号: pick 85\n选择第二个桩号: pick 8C\nmove 5,5\n"
              "escape\nCommand: quit\n");
}

}  // namespace
}  // namespace tvrhost_test

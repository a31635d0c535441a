// tvrhost end to end: the built program runs as a child process on copies of drawings in a
// scratch folder; ezdxf (through check_result.py) reads what it wrote.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <utmp.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string env(const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr ? "" : value;
}

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeFile(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

struct Outcome {
    int status = -1;
    std::string out, err;
};

// In a forked child: becomes program with args, working in cwd.
[[noreturn]] void execIn(const fs::path& cwd, const std::string& program,
                         const std::vector<std::string>& args) {
    if (chdir(cwd.c_str()) != 0) _exit(126);
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
}

// Runs program with args in cwd, stdin from a file holding input; its exit status and output.
Outcome runProgram(const std::string& program, const std::vector<std::string>& args,
                   const fs::path& cwd, const std::string& input = "") {
    fs::path in = cwd / ".stdin", out = cwd / ".stdout", err = cwd / ".stderr";
    writeFile(in, input);
    pid_t pid = fork();
    if (pid == 0) {
        int fdIn = open(in.c_str(), O_RDONLY);
        int fdOut = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int fdErr = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fdIn < 0 || fdOut < 0 || fdErr < 0) _exit(126);
        dup2(fdIn, 0);
        dup2(fdOut, 1);
        dup2(fdErr, 2);
        execIn(cwd, program, args);
    }
    Outcome run;
    int status = 0;
    if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) {
        run.status = WEXITSTATUS(status);
    }
    run.out = readFile(out);
    run.err = readFile(err);
    return run;
}

// A person at a terminal (a pseudo-terminal): keys are typed one step at a time, each after
// the program has shown what the step waits for, as a person reads before typing. The terminal
// does not echo, so everything shown is the program's own (libedit echoes what it reads).
class Terminal {
  public:
    Terminal(const std::string& program, const std::vector<std::string>& args,
             const fs::path& cwd) {
        // Without echo from the start, before the program can see the terminal's modes.
        int slave = -1;
        if (openpty(&master_, &slave, nullptr, nullptr, nullptr) != 0) return;
        termios mode{};
        tcgetattr(slave, &mode);
        mode.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        tcsetattr(slave, TCSANOW, &mode);
        pid_ = fork();
        if (pid_ == 0) {
            close(master_);
            if (login_tty(slave) != 0) _exit(126);
            execIn(cwd, program, args);
        }
        close(slave);
    }
    ~Terminal() {
        if (pid_ > 0 && !finished_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (master_ >= 0) close(master_);
    }
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    void type(const std::string& keys) {
        ASSERT_EQ(write(master_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
    }
    // Waits until the program has shown text after what earlier waits matched; false when it
    // ends first, or shows nothing new for a minute (a hang).
    bool waitFor(const std::string& text) {
        for (;;) {
            std::size_t found = shown_.find(text, matched_);
            if (found != std::string::npos) {
                matched_ = found + text.size();
                return true;
            }
            pollfd output{master_, POLLIN, 0};
            if (poll(&output, 1, 60000) <= 0 || !readSome()) return false;
        }
    }
    // Waits for text, then types keys.
    void answer(const std::string& text, const std::string& keys) {
        ASSERT_TRUE(waitFor(text)) << "never shown: " << text << "\n" << shown();
        type(keys);
    }
    // Reads what is left until the program ends; its exit status.
    int finish() {
        while (readSome()) {
        }
        int status = 0;
        finished_ = true;
        if (waitpid(pid_, &status, 0) != pid_ || !WIFEXITED(status)) return -1;
        return WEXITSTATUS(status);
    }
    // Everything shown, carriage returns left out.
    const std::string& shown() const { return shown_; }

  private:
    bool readSome() {
        char buffer[4096];
        ssize_t n = read(master_, buffer, sizeof buffer);
        if (n <= 0) return false;
        std::string_view piece(buffer, static_cast<std::size_t>(n));
        for (char c : piece) {
            if (c != '\r') shown_ += c;
        }
        return true;
    }

    int master_ = -1;
    pid_t pid_ = -1;
    bool finished_ = false;
    std::string shown_;
    std::size_t matched_ = 0;
};

std::string python() {
    std::string configured = env("TVR_PYTHON");
    if (!configured.empty()) return configured;
    // Debian's interpreter, the one python3-ezdxf installs into.
    return fs::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
}

class TvrhostTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_FALSE(env("TVR_BIN_DIR").empty()) << "TVR_BIN_DIR is not set";
        ASSERT_FALSE(env("TVR_SOURCE_DIR").empty()) << "TVR_SOURCE_DIR is not set";
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = fs::temp_directory_path() /
               ("tvrhost_test_" + std::to_string(getpid()) + "_" + info->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override {
        if (!HasFailure()) fs::remove_all(dir_);
    }

    fs::path source(const std::string& relative) const {
        return fs::path(env("TVR_SOURCE_DIR")) / relative;
    }
    // A copy of a drawing in the scratch folder.
    fs::path copyIn(const fs::path& drawing, const std::string& name = "") {
        fs::path target = dir_ / (name.empty() ? drawing.filename().string() : name);
        fs::copy_file(drawing, target, fs::copy_options::overwrite_existing);
        return target;
    }
    fs::path samplePlan() { return copyIn(source("examples/road_plan.dxf"), "plan.dxf"); }

    Outcome tvrhost(const std::vector<std::string>& args, const std::string& input = "") {
        return runProgram(env("TVR_BIN_DIR") + "/tvrhost", args, dir_, input);
    }
    // Runs the ezdxf check of the result; "ok" or what is wrong. expected: for each new label,
    // its source's handle, its text and its anchor's x and y.
    std::string check(const fs::path& result, const fs::path& before,
                      const std::vector<std::string>& expected) {
        std::vector<std::string> args{source("tests/tvrhost/check_result.py").string(),
                                      result.string(), before.string()};
        args.insert(args.end(), expected.begin(), expected.end());
        Outcome run = runProgram(python(), args, dir_);
        std::string answer = run.out + run.err;
        while (!answer.empty() && answer.back() == '\n') answer.pop_back();
        return answer;
    }

    fs::path dir_;
};

// The committed sample is exactly what its generator writes, so the two never drift apart.
TEST_F(TvrhostTest, SampleIsWhatItsGeneratorWrites) {
    Outcome run = runProgram(
        python(), {source("tools/make_sample.py").string(), (dir_ / "made.dxf").string()}, dir_);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(readFile(dir_ / "made.dxf") == readFile(source("examples/road_plan.dxf")))
        << "run tools/make_sample.py and commit examples/road_plan.dxf";
}

TEST_F(TvrhostTest, BadArgumentsAreUsageErrors) {
    fs::path plan = samplePlan();
    struct Row {
        std::vector<std::string> args;
        std::string message;
    };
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
    EXPECT_EQ(readFile(plan), readFile(source("examples/road_plan.dxf")));
}

TEST_F(TvrhostTest, HelpShowsUsageAndSucceeds) {
    Outcome run = tvrhost({"--help"});
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(run.out.starts_with("Usage: tvrhost [options] DRAWING.dxf\n")) << run.out;
    EXPECT_EQ(run.err, "");
}

// help lists what the command stack holds: the loaded module's command, by name and group.
TEST_F(TvrhostTest, HelpListsTheCommandsTheModuleAdded) {
    samplePlan();
    Outcome run = tvrhost({"plan.dxf"}, "help\n");
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("\n  quit "), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("\n  tvr          added by tvrApp\n"), std::string::npos) << run.out;
}

TEST_F(TvrhostTest, UnreadableInputFailsWithAMessageNamingIt) {
    writeFile(dir_ / "garbled.dxf", "  0\nSECTION\n  2\nENTITIES\n  0\nTEXT\nabc\n");
    writeFile(dir_ / "binary.dxf", std::string("AutoCAD Binary DXF\r\n\x1a\0", 22) + "xx");
    writeFile(dir_ / "empty.dxf", "");
    struct Row {
        std::vector<std::string> args;
        std::string mustName;
    };
    const Row rows[] = {
        {{"missing.dxf"}, "missing.dxf"},
        {{"garbled.dxf"}, "garbled.dxf:"},
        {{"binary.dxf"}, "binary.dxf"},
        {{"empty.dxf"}, "empty.dxf"},
        {{"--script", "missing.tvr", "garbled.dxf"}, "missing.tvr"},
        {{"--module", "nowhere/Tovrandi.arx", "../plan.dxf"}, "Tovrandi.arx"},
    };
    fs::create_directories(dir_ / "sub");
    copyIn(source("examples/road_plan.dxf"), "plan.dxf");
    for (const Row& row : rows) {
        std::string where = "args:";
        for (const std::string& arg : row.args) where += " " + arg;
        std::vector<std::string> args = row.args;
        Outcome run =
            row.mustName == "Tovrandi.arx"
                ? runProgram(env("TVR_BIN_DIR") + "/tvrhost",
                             {"--module", "nowhere/Tovrandi.arx", "../plan.dxf"}, dir_ / "sub")
                : tvrhost(args);
        EXPECT_EQ(run.status, 1) << where << "\n" << run.err;
        EXPECT_TRUE(run.err.starts_with("tvrhost: ")) << where << "\n" << run.err;
        EXPECT_NE(run.err.find(row.mustName), std::string::npos) << where << "\n" << run.err;
        EXPECT_EQ(run.out, "") << where;
    }
    EXPECT_EQ(readFile(dir_ / "garbled.dxf"), "  0\nSECTION\n  2\nENTITIES\n  0\nTEXT\nabc\n");
}

// Every drawing is listed and saved unchanged: the output has the input's bytes.
TEST_F(TvrhostTest, ListAndSaveUnchangedKeepsEveryByte) {
    std::vector<fs::path> drawings{source("examples/road_plan.dxf")};
    for (const auto& entry : fs::directory_iterator(source("tests/data/drawings"))) {
        if (entry.path().extension() == ".dxf") drawings.push_back(entry.path());
    }
    ASSERT_EQ(drawings.size(), 6u);
    for (const fs::path& drawing : drawings) {
        fs::path input = copyIn(drawing);
        Outcome run = tvrhost({"-o", "out.dxf", input.filename().string()}, "list\nsave\nquit\n");
        EXPECT_EQ(run.status, 0) << drawing << "\n" << run.out << run.err;
        EXPECT_NE(run.out.find("\nCommand: save\nSaved out.dxf\nCommand: quit\n"),
                  std::string::npos)
            << drawing << "\n"
            << run.out;
        EXPECT_TRUE(readFile(dir_ / "out.dxf") == readFile(drawing)) << drawing;
        EXPECT_TRUE(readFile(input) == readFile(drawing)) << drawing;
        fs::remove(dir_ / "out.dxf");
    }
}

// A drawing of another program (AC1027, Chinese MTEXT): two labels inside blocks, picked by
// handle; the copy goes to model space.
TEST_F(TvrhostTest, LabelsInAnotherProgramsDrawing) {
    fs::path drawing = source("tests/data/drawings/viewer_dxf_1.dxf");
    fs::path input = copyIn(drawing);
    Outcome run = tvrhost({"-o", "out.dxf", input.filename().string()},
                          "tvr\npick 2BE\npick DE4\nclick 7,8\nlist\n");
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("\nDE4     MTEXT  4395.154,1570.436     600   (not in model space"),
              std::string::npos)
        << run.out;
    EXPECT_EQ(check(dir_ / "out.dxf", input, {"2BE", "1387", "7", "8"}), "ok");
}

// An R12 drawing written without handles: its labels get handles in memory for picking, and
// the result has none on disk either.
TEST_F(TvrhostTest, DrawingWithoutHandlesStaysWithout) {
    const std::string label1 = "  0\nTEXT\n  8\nROAD\n 10\n1.0\n 20\n2.0\n 30\n0.0\n 40\n2.5\n";
    const std::string label2 = "  0\nTEXT\n  8\nROAD\n 10\n1.0\n 20\n8.0\n 30\n0.0\n 40\n2.5\n";
    writeFile(dir_ / "r12.dxf", "  0\nSECTION\n  2\nENTITIES\n" + label1 + "  1\nK1+200.50\n" +
                                    label2 + "  1\nK1+050\n  0\nENDSEC\n  0\nEOF\n");
    Outcome run = tvrhost({"-o", "out.dxf", "r12.dxf"}, "tvr\npick 1\npick 2\nclick 30,40\n");
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_TRUE(run.out.starts_with("tvrhost 0.1: r12.dxf, DXF R12 (AC1009), 2 labels\n"))
        << run.out;
    std::string out = readFile(dir_ / "out.dxf");
    EXPECT_EQ(out.find("\n  5\n"), std::string::npos) << out;
    Outcome ezdxf = runProgram(python(),
                               {"-c",
                                "import ezdxf\n"
                                "doc = ezdxf.readfile('out.dxf')\n"
                                "for e in doc.modelspace().query('TEXT'):\n"
                                "    print(e.dxf.text, e.dxf.layer, e.dxf.height, e.dxf.insert)\n"
                                "print(len(doc.audit().errors), 'errors')\n"},
                               dir_);
    EXPECT_EQ(ezdxf.out,
              "K1+200.50 ROAD 2.5 (1.0, 2.0, 0.0)\nK1+050 ROAD 2.5 (1.0, 8.0, 0.0)\n"
              "150.50 ROAD 2.5 (30.0, 40.0, 0.0)\n0 errors\n")
        << ezdxf.err;
}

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
    fs::create_directories(dir_ / "out");
    Outcome run = tvrhost({"--script", source("examples/demo.tvr").string(), "plan.dxf"});
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(
        run.out.starts_with("tvrhost 0.1: plan.dxf, DXF R2010 (AC1024), 24 labels\n"
                            "Command: list\nhandle  type   position              text\n"))
        << run.out;
    EXPECT_NE(run.out.find(kDemoTranscriptStart), std::string::npos) << run.out;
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
    EXPECT_EQ(check(dir_ / "out/road_plan_result.dxf", plan,
                    {"85", "161.86", "331.43", "-22", "78", "100", "50", "30"}),
              "ok");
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
    EXPECT_EQ(check(dir_ / "result.dxf", plan, {"8C", "161.86", "200.5", "-40.25"}), "ok");
}

TEST_F(TvrhostTest, InputDrawingIsNeverWrittenWithoutOverwrite) {
    fs::path plan = samplePlan();
    const std::string original = readFile(plan);
    const std::string run1 = "tvr\npick 85\npick 8C\nclick 1,2\nsave\n";
    Outcome noOutput = tvrhost({"plan.dxf"}, run1 + "quit\n");
    EXPECT_EQ(noOutput.status, 1) << noOutput.out;
    EXPECT_NE(noOutput.out.find("Command: save\nNo output drawing: use saveas PATH"),
              std::string::npos)
        << noOutput.out;
    EXPECT_TRUE(noOutput.out.ends_with(
        "Command: quit\nUnsaved changes dropped: there is no output drawing (use -o OUT.dxf or "
        "saveas PATH).\n"))
        << noOutput.out;

    Outcome saveAsInput = tvrhost({"plan.dxf"}, run1 + "saveas ./plan.dxf\n");
    EXPECT_EQ(saveAsInput.status, 1);
    EXPECT_NE(saveAsInput.out.find("Command: saveas ./plan.dxf\nNot saved: ./plan.dxf is the "
                                   "drawing that was opened"),
              std::string::npos)
        << saveAsInput.out;
    EXPECT_TRUE(readFile(plan) == original);

    Outcome overwrite = tvrhost({"--overwrite", "plan.dxf"}, run1);
    EXPECT_EQ(overwrite.status, 0) << overwrite.out;
    EXPECT_NE(overwrite.out.find("Saved plan.dxf\n"), std::string::npos) << overwrite.out;
    fs::path before = copyIn(source("examples/road_plan.dxf"), "before.dxf");
    EXPECT_EQ(check(plan, before, {"85", "161.86", "1", "2"}), "ok");
}

// A script saved by a Windows editor: byte order mark, CRLF line ends, upper-case commands.
TEST_F(TvrhostTest, ScriptFromAWindowsEditorRuns) {
    fs::path plan = samplePlan();
    writeFile(dir_ / "win.tvr",
              "\xEF\xBB\xBFTVR\r\npick 85\r\n\r\n# comment\r\npick 8C\r\nclick 1,2\r\nSAVEAS "
              "out.dxf\r\n");
    Outcome run = tvrhost({"--script", "win.tvr", "plan.dxf"});
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_EQ(run.out,
              "tvrhost 0.1: plan.dxf, DXF R2010 (AC1024), 24 labels\n"
              "Command: TVR\n\n选择第一个桩号: pick 85\n选择第二个桩号: pick 8C\nclick 1,2\n"
              "Placed A1 \"161.86\" at 1,2\nCommand: SAVEAS out.dxf\nSaved out.dxf\n");
    EXPECT_EQ(check(dir_ / "out.dxf", plan, {"85", "161.86", "1", "2"}), "ok");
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
    Outcome run = tvrhost({"plan.dxf"}, "saveas no/such/folder/out.dxf\nlist\n");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.out.find("Command: saveas no/such/folder/out.dxf\nNot saved: "),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("Command: list\n"), std::string::npos) << run.out;
}

// A FIFO as the drawing is refused at once (it never waits for a writer); a FIFO or a folder as
// the output is refused and left as it was; the message says "not saved" once.
TEST_F(TvrhostTest, ReadsAndSavesOnlyRegularFiles) {
    samplePlan();
    ASSERT_EQ(mkfifo((dir_ / "pipe.dxf").c_str(), 0600), 0);
    fs::create_directory(dir_ / "folder.dxf");
    Outcome in = tvrhost({"pipe.dxf"});
    EXPECT_EQ(in.status, 1);
    EXPECT_EQ(in.err,
              "tvrhost: pipe.dxf: cannot read the file: it is a FIFO (named pipe), not a regular "
              "file\n");
    const std::pair<const char*, const char*> outputs[] = {
        {"pipe.dxf", "it is a FIFO (named pipe), not a regular file"},
        {"folder.dxf", "it is a folder"},
    };
    for (const auto& [output, why] : outputs) {
        Outcome run = tvrhost({"-o", output, "plan.dxf"}, "save\n");
        EXPECT_EQ(run.status, 1) << output;
        EXPECT_NE(run.out.find("Command: save\nNot saved: " + std::string(output) + ": " + why +
                               "; only a regular file is replaced\n"),
                  std::string::npos)
            << run.out;
    }
    EXPECT_TRUE(fs::is_fifo(dir_ / "pipe.dxf"));
    EXPECT_TRUE(fs::is_directory(dir_ / "folder.dxf"));
    EXPECT_TRUE(fs::is_empty(dir_ / "folder.dxf"));
}

// A label placed at the edge of a double's range is listed with its exact coordinates.
TEST_F(TvrhostTest, ListShowsExactCoordinates) {
    samplePlan();
    Outcome run = tvrhost({"plan.dxf"}, "tvr\npick 85\npick 8C\nclick 1e308,-1e-400\nlist\n");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("  TEXT   1e+308,0              161.86\n"), std::string::npos)
        << run.out;
}

// Keys of a terminal, as it sends them.
const std::string kEsc = "\x1b", kLeft = "\x1b[D", kUp = "\x1b[A", kF5 = "\x1b[15~";
const std::string kCtrlC = "\x03", kCtrlD = "\x04";
// What a prompt looks like once the line editor shows it, ready for typing.
const std::string kFirstPick = "选择第一个桩号: ", kSecondPick = "选择第二个桩号: ";
const std::string kPlace = "Place it (move X,Y | click X,Y | escape): ";

// At a terminal lines are edited and recalled, keys the editor does not know leave nothing
// behind, a pick that selects nothing is explained and asked again, answers take any case and
// help, and Ctrl-D at the command prompt asks before dropping changes, as quit does.
TEST_F(TvrhostTest, TerminalEditsRecallsExplainsAndAsksBeforeDropping) {
    fs::path plan = samplePlan();
    Terminal terminal(env("TVR_BIN_DIR") + "/tvrhost", {"plan.dxf"}, dir_);
    terminal.answer("tvrhost 0.1: plan.dxf, DXF R2010 (AC1024), 24 labels\n", "");
    terminal.answer("Command: ", "lit" + kLeft + "s" + kF5 + "\n");
    terminal.answer("24 labels\n", "");
    terminal.answer("Command: ", kUp + "\n");
    terminal.answer("24 labels\n", "");
    terminal.answer("Command: ", "tvr\n");
    terminal.answer(kFirstPick, "pick 0,-200\n");
    terminal.answer("no label at 0,-200\n", "");
    terminal.answer(kFirstPick, "pick 999\n");
    terminal.answer("no entity with handle 999\n", "");
    terminal.answer(kFirstPick, "pick 39\n");
    terminal.answer("that is a LINE, not a label\n", "");
    terminal.answer(kFirstPick, "Help\n");
    terminal.answer("  fail [STATUS]              for testing: the host's drag fails", "");
    terminal.answer(kFirstPick, "PICK 85\n");
    terminal.answer(kSecondPick, "pick 8C\n");
    terminal.answer(kPlace, "Click 1,2\n");
    terminal.answer("Placed A1 \"161.86\" at 1,2\n", "");
    terminal.answer("Command: ", kCtrlD);
    terminal.answer("The drawing has unsaved changes and no output drawing", "");
    terminal.answer("Command: ", kCtrlC);
    EXPECT_EQ(terminal.finish(), 0);
    std::string shown = terminal.shown();
    EXPECT_NE(shown.find("*Cancel*\nUnsaved changes dropped: there is no output drawing"),
              std::string::npos)
        << shown;
    // Neither the unknown key nor the misses reached anything but the host.
    EXPECT_EQ(shown.find("5~"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("Unknown command"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("选择的第一个文字"), std::string::npos) << shown;
    EXPECT_TRUE(readFile(plan) == readFile(source("examples/road_plan.dxf")));
}

// Esc cancels a prompt and Ctrl-C the running command, the program goes on; Ctrl-C at the
// command prompt quits and, with an output drawing, saves the changes there.
TEST_F(TvrhostTest, TerminalEscAndCtrlCCancelAndCtrlCSavesOnQuit) {
    fs::path plan = samplePlan();
    Terminal terminal(env("TVR_BIN_DIR") + "/tvrhost", {"-o", "out.dxf", "plan.dxf"}, dir_);
    terminal.answer("Command: ", "tvr\n");
    terminal.answer(kFirstPick, kEsc);
    terminal.answer("*Cancel*\n", "");
    terminal.answer("Command: ", "tvr\n");
    terminal.answer(kFirstPick, "pick 85\n");
    terminal.answer(kSecondPick, "pick 8C\n");
    terminal.answer(kPlace, "move 3,4\n");
    terminal.answer(kPlace, kCtrlC);
    terminal.answer("*Cancel*\n", "");
    terminal.answer("Command: ", "tvr\n");
    terminal.answer(kFirstPick, "pick 85\n");
    terminal.answer(kSecondPick, "pick 8C\n");
    terminal.answer(kPlace, "click 1,2\n");
    terminal.answer("Placed A1", "");
    terminal.answer("Command: ", kCtrlC);
    EXPECT_EQ(terminal.finish(), 0);
    std::string shown = terminal.shown();
    EXPECT_TRUE(shown.ends_with("Command: *Cancel*\nSaved out.dxf\n")) << shown;
    EXPECT_EQ(check(dir_ / "out.dxf", plan, {"85", "161.86", "1", "2"}), "ok");
}

// In a script a pick that selects nothing stops the script at that line, named; none still
// reaches the command as an empty pick, and the script goes on.
TEST_F(TvrhostTest, ScriptStopsAtAPickThatSelectsNothing) {
    samplePlan();
    struct Row {
        std::string pick, reason;
    };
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
        EXPECT_TRUE(
            run.out.ends_with("选择第二个桩号: " + row.pick + "\nmiss.tvr:3: " + row.reason + "\n"))
            << run.out;
        EXPECT_EQ(run.err, "tvrhost: the script stopped at its first bad line, miss.tvr:3\n");
        EXPECT_FALSE(fs::exists(dir_ / "out.dxf"));
    }
    Outcome none = tvrhost({"plan.dxf"}, "tvr\nNone\nhelp\n");
    EXPECT_EQ(none.status, 0) << none.out << none.err;
    EXPECT_NE(none.out.find("选择第一个桩号: None\nCommand: help\n"), std::string::npos)
        << none.out;
}

// A script line has a length limit: a longer one stops the script, named, without being read
// whole or shown; an endless one (/dev/zero) ends the same way. A folder is no script.
TEST_F(TvrhostTest, ScriptLinesAreBoundedAndAFolderIsNoScript) {
    samplePlan();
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
    EXPECT_EQ(tooLong.out.find("xxxx"), std::string::npos);
    EXPECT_EQ(tooLong.err, "tvrhost: the script stopped at its first bad line, long.tvr:2\n");

    Outcome endless = tvrhost({"--script", "/dev/zero", "plan.dxf"});
    EXPECT_EQ(endless.status, 1);
    EXPECT_LT(endless.out.size(), 200u);
    EXPECT_EQ(endless.err, "tvrhost: the script stopped at its first bad line, /dev/zero:1\n");

    fs::create_directories(dir_ / "folder");
    Outcome folder = tvrhost({"--script", "folder", "plan.dxf"});
    EXPECT_EQ(folder.status, 1);
    EXPECT_EQ(folder.err, "tvrhost: cannot read script folder: it is a folder\n");
    EXPECT_EQ(folder.out, "");
}

// Control characters from a script or a drawing never reach the terminal as they are.
TEST_F(TvrhostTest, ControlCharactersAreShownNotSent) {
    samplePlan();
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
    Outcome run = tvrhost({"-o", "out.dxf", "plan.dxf"},
                          "tvr\npick 9B\ntvr\npick 85\nescape\ntvr\npick 85\npick 8C\n"
                          "move 5,5\nescape\nquit\n");
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_FALSE(fs::exists(dir_ / "out.dxf"));
    EXPECT_EQ(run.out,
              "tvrhost 0.1: plan.dxf, DXF R2010 (AC1024), 24 labels\n"
              "Command: tvr\n\n选择第一个桩号: pick 9B\n\r\n选择的第一个文字无法提取有效数字:\n"
              "Command: tvr\n\n选择第一个桩号: pick 85\n选择第二个桩号: escape\n"
              "Command: tvr\n\n选择第一个桩号: pick 85\n选择第二个桩号: pick 8C\nmove 5,5\n"
              "escape\nCommand: quit\n");
}

}  // namespace

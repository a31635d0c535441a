// tvrhost end to end (tvrhost_fixture.h) where POSIX systems differ: a person at a terminal
// (libedit's line editing, Esc and Ctrl-C) and FIFOs.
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

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "child_process_posix.h"
#include "tvrhost_fixture.h"

namespace tvrhost_test {
namespace {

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
    Terminal terminal(tvrhostProgram(), {"plan.dxf"}, dir_);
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
    Terminal terminal(tvrhostProgram(), {"-o", "out.dxf", "plan.dxf"}, dir_);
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
    expectEzdxfAccepts(dir_ / "out.dxf", plan, {"85", "161.86", "1", "2"});
}

// Each step reaches the journal's disk before the host reports it: a probe preloaded into
// tvrhost notes every write to the journal and every sync of it with how much had been printed
// then, and the sync of each step's record comes before its line (Placed, Undone, Redone).
TEST_F(TvrhostTest, EachStepIsOnDiskBeforeItIsReported) {
    samplePlan();
    const fs::path log = dir_ / "probe.log";
    const std::string sanitizer = env("ASAN_OPTIONS");
    setenv("LD_PRELOAD",
           (fs::absolute(fs::path(env("TVR_BIN_DIR"))) / "journal_sync_probe.so").c_str(), 1);
    setenv("TVR_PROBE_LOG", log.c_str(), 1);
    // A sanitizer's runtime wants to be the first library loaded; the probe comes first here.
    setenv("ASAN_OPTIONS", (sanitizer + ":verify_asan_link_order=0").c_str(), 1);
    const std::string place = "tvr\npick 85\npick 8C\nclick ";
    Outcome run = tvrhost({"plan.dxf"}, place + "1,2\n" + place + "3,4\nundo\nredo\nfrobnicate\n");
    unsetenv("LD_PRELOAD");
    unsetenv("TVR_PROBE_LOG");
    setenv("ASAN_OPTIONS", sanitizer.c_str(), 1);
    ASSERT_EQ(run.status, 1) << run.out << run.err;

    std::vector<std::size_t> reported;
    for (const char* line : {"\nPlaced A1", "\nPlaced A2", "\nUndone A2", "\nRedone A2"}) {
        const std::size_t at = run.out.find(line);
        ASSERT_NE(at, std::string::npos) << line << "\n" << run.out;
        reported.push_back(at + 1);
    }
    std::vector<std::pair<std::string, std::size_t>> events;  // what, and how much was printed
    std::istringstream notes(readFile(log));
    std::string what;
    std::size_t printed = 0;
    while (notes >> what >> printed) events.emplace_back(what, printed);
    std::vector<std::size_t> writes;
    for (std::size_t i = 0; i < events.size(); ++i) {
        if (events[i].first == "write") writes.push_back(i);
    }
    ASSERT_EQ(writes.size(), 1 + reported.size()) << "the header, then one record a step";
    for (std::size_t step = 0; step < reported.size(); ++step) {
        const std::size_t write = writes[step + 1];
        ASSERT_LT(write + 1, events.size());
        EXPECT_EQ(events[write + 1].first, "sync") << "step " << step;
        EXPECT_LE(events[write + 1].second, reported[step]) << "step " << step;
    }
}

// At a terminal the unsaved work of a session that did not end cleanly is offered at start, and
// saveas over another drawing asks first; answers other than yes or no are asked again.
TEST_F(TvrhostTest, TerminalOffersRecoveryAndAsksBeforeReplacingADrawing) {
    samplePlan();
    copyIn(source("examples/road_plan.dxf"), "other.dxf");
    const std::string other = readFile(dir_ / "other.dxf");
    tvrhost({"plan.dxf"}, "tvr\npick 85\npick 8C\nclick 1,2\nfrobnicate\n");
    Terminal terminal(tvrhostProgram(), {"plan.dxf"}, dir_);
    terminal.answer("An earlier session on this drawing did not end cleanly: 1 label placed ", "");
    terminal.answer(" was not saved.\n", "");
    terminal.answer("Recover the unsaved work? (yes/no) ", "maybe\n");
    terminal.answer("Answer yes or no.\n", "");
    terminal.answer("Recover the unsaved work? (yes/no) ", "YES\n");
    terminal.answer("Recovered: 1 label placed ", "");
    terminal.answer("Command: ", "saveas other.dxf\n");
    terminal.answer("other.dxf is a drawing already. Replace it? (yes/no) ", "n\n");
    terminal.answer("Not saved.\n", "");
    EXPECT_TRUE(readFile(dir_ / "other.dxf") == other);
    terminal.answer("Command: ", "saveas other.dxf\n");
    terminal.answer("other.dxf is a drawing already. Replace it? (yes/no) ", "y\n");
    terminal.answer("Saved other.dxf\n", "");
    terminal.answer("Command: ", "quit\n");
    EXPECT_EQ(terminal.finish(), 0) << terminal.shown();
    expectEzdxfAccepts(dir_ / "other.dxf", dir_ / "plan.dxf", {"85", "161.86", "1", "2"});
    EXPECT_TRUE(readFile(dir_ / "other.dxf.bak") == other);
    EXPECT_TRUE(journalNames().empty());
}

// At a terminal, open with unsaved work and no output drawing asks before dropping it; no keeps
// the drawing open with its work. The drawing opened is checked for an earlier session's work
// as at start.
TEST_F(TvrhostTest, TerminalAsksBeforeOpenDropsWorkAndOffersTheOtherDrawingsRecovery) {
    const fs::path plan = samplePlan();
    const fs::path second = copyIn(plan, "second.dxf");
    tvrhost({"second.dxf"}, "tvr\npick 85\npick 8C\nclick 5,6\nfrobnicate\n");
    Terminal terminal(tvrhostProgram(), {"plan.dxf"}, dir_);
    terminal.answer("Command: ", "tvr\n");
    terminal.answer(kFirstPick, "pick 85\n");
    terminal.answer(kSecondPick, "pick 8C\n");
    terminal.answer(kPlace, "click 1,2\n");
    const std::string question = "Drop them and open second.dxf? (yes/no) ";
    terminal.answer("Command: ", "open second.dxf\n");
    terminal.answer("The drawing has unsaved changes and no output drawing.\n", "");
    terminal.answer(question, "no\n");
    terminal.answer("Not opened: second.dxf; the drawing stays open with its changes.\n", "");
    terminal.answer("Command: ", "list\n");
    terminal.answer("25 labels\n", "");
    terminal.answer("Command: ", "open second.dxf\n");
    terminal.answer(question, "yes\n");
    terminal.answer("Unsaved changes dropped.\n", "");
    terminal.answer("Output drawing: second_tvr.dxf", "");
    terminal.answer("Recover the unsaved work? (yes/no) ", "yes\n");
    terminal.answer("Recovered: 1 label placed ", "");
    terminal.answer("Command: ", "quit\n");
    terminal.answer("Saved second_tvr.dxf\n", "");
    EXPECT_EQ(terminal.finish(), 0) << terminal.shown();
    expectEzdxfAccepts(dir_ / "second_tvr.dxf", second, {"85", "161.86", "5", "6"});
    EXPECT_TRUE(readFile(plan) == readFile(second));
    EXPECT_TRUE(journalNames().empty());
}

}  // namespace
}  // namespace tvrhost_test

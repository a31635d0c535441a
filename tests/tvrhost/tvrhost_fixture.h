// The fixture of tvrhost's end-to-end tests: the built program runs as a child process on
// copies of drawings in a scratch folder; ezdxf (through check_result.py) reads what it wrote.
// Under Wine, where Linux's python3 cannot be started, the ezdxf checks are recorded instead
// (the drawings and the command in TVR_EZDXF_RECORDS) and run_recorded_checks.py runs them on
// the Linux side after the tests.
// Starting a child is the platform's: child_process_posix.cpp, child_process_win32.cpp.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace tvrhost_test {

namespace fs = std::filesystem;

inline std::string env(const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr ? "" : value;
}

inline std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void writeFile(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

// The lines of n runs of tvr on the sample, each a copy of 85 (ZY K0+412.36; with 8C it reads
// 161.86), the i-th put down at i,2i.
inline std::string placements(int n, int from = 1) {
    std::string lines;
    for (int i = from; i < from + n; ++i) {
        lines += "tvr\npick 85\npick 8C\nclick " + std::to_string(i) + "," + std::to_string(2 * i) +
                 "\n";
    }
    return lines;
}

struct Outcome {
    int status = -1;
    std::string out, err;
};

// Runs program with args in cwd, stdin from a file holding input; its exit status (-1 when it
// did not exit by itself) and output. Arguments are UTF-8.
Outcome runProgram(const std::string& program, const std::vector<std::string>& args,
                   const fs::path& cwd, const std::string& input = "");

// A program that runs while the test gives it lines and reads what it shows, as a person would;
// kill() ends it at once, as a crash does (SIGKILL, TerminateProcess). Its standard error goes
// where the test's does.
class RunningProgram {
  public:
    RunningProgram(const std::string& program, const std::vector<std::string>& args,
                   const fs::path& cwd);
    ~RunningProgram();
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;

    void send(const std::string& lines);
    // Waits until the program has shown text after what earlier waits matched; false when it ends
    // first or shows nothing new for a minute.
    bool waitFor(const std::string& text);
    void kill();
    const std::string& shown() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Makes the children keep their journals in `folder` (XDG_STATE_HOME, %LOCALAPPDATA%), never in
// the user's own state folder.
void useStateFolder(const fs::path& folder);

// Whether Linux's own programs (python3 with ezdxf) and special files (/dev/zero) are at
// hand: not in the Windows build, whose tests run under Wine.
bool linuxAtHand();
inline constexpr char kNoLinuxHere[] =
    "under Wine a Windows program cannot start Linux's python3 or read its special files";

inline std::string python() {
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
               ("tvrhost_test_" + std::to_string(std::random_device{}()) + "_" + info->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        useStateFolder(dir_ / "state");
        // A record left by an earlier run of this test must not be checked again.
        if (!linuxAtHand() && !env("TVR_EZDXF_RECORDS").empty()) fs::remove_all(recordFolder());
    }
    void TearDown() override {
        if (!HasFailure()) fs::remove_all(dir_);
    }

    fs::path source(const std::string& relative) const {
        return fs::absolute(fs::path(env("TVR_SOURCE_DIR"))) / relative;
    }
    // A copy of a drawing in the scratch folder, writable whatever the source's mode: a
    // read-only checkout must not make the copy unchangeable, nor undeletable on Windows.
    fs::path copyIn(const fs::path& drawing, const std::string& name = "") {
        fs::path target = dir_ / (name.empty() ? drawing.filename().string() : name);
        copyWritable(drawing, target);
        return target;
    }
    static void copyWritable(const fs::path& from, const fs::path& to) {
        fs::copy_file(from, to, fs::copy_options::overwrite_existing);
        fs::permissions(to, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add);
    }
    fs::path samplePlan() { return copyIn(source("examples/road_plan.dxf"), "plan.dxf"); }
    // Where the children keep their journals.
    fs::path journals() const { return dir_ / "state" / "tvrhost"; }
    // The journals there, by name.
    std::vector<std::string> journalNames() const {
        std::vector<std::string> names;
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(journals(), error)) {
            names.push_back(entry.path().filename().string());
        }
        return names;
    }

    // The built tvrhost, absolute: the tests run it in the scratch folder.
    std::string tvrhostProgram() const {
        return (fs::absolute(fs::path(env("TVR_BIN_DIR"))) / "tvrhost").string();
    }
    Outcome tvrhost(const std::vector<std::string>& args, const std::string& input = "") {
        return runProgram(tvrhostProgram(), args, dir_, input);
    }
    // The ezdxf check of a result: it reads and audits clean, keeps every entity of before and
    // holds exactly the new labels in expected: for each, its source's handle, its text and its
    // anchor's x and y.
    void expectEzdxfAccepts(const fs::path& result, const fs::path& before,
                            const std::vector<std::string>& expected) {
        expectPythonPrints("check_result.py", {result, before}, expected, "ok\n");
    }

    // Runs tests/tvrhost/SCRIPT with Linux's python3 on the files, then args, in the scratch
    // folder; it must print expected. Under Wine the files and the command are recorded for
    // run_recorded_checks.py instead.
    void expectPythonPrints(const std::string& script, const std::vector<fs::path>& files,
                            const std::vector<std::string>& args, const std::string& expected) {
        if (!linuxAtHand()) {
            record(script, files, args, expected);
            return;
        }
        std::vector<std::string> command{source("tests/tvrhost/" + script).string()};
        for (const fs::path& file : files) command.push_back(file.string());
        command.insert(command.end(), args.begin(), args.end());
        Outcome run = runProgram(python(), command, dir_);
        EXPECT_EQ(run.out, expected) << run.err;
    }

    // This test's folder of recorded checks, one numbered folder per check.
    fs::path recordFolder() const {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        return fs::absolute(fs::path(env("TVR_EZDXF_RECORDS"))) /
               (std::string(info->test_suite_name()) + "." + info->name());
    }

    // Keeps copies of the files (drawing1.dxf, ...), the command (the script, then one argument
    // a line) and the expected output, for run_recorded_checks.py.
    void record(const std::string& script, const std::vector<fs::path>& files,
                const std::vector<std::string>& args, const std::string& expected) {
        if (env("TVR_EZDXF_RECORDS").empty()) {
            ADD_FAILURE() << "TVR_EZDXF_RECORDS is not set: nowhere to record the check of "
                          << script << " (" << kNoLinuxHere << ")";
            return;
        }
        fs::path folder = recordFolder() / std::to_string(++recorded_);
        fs::create_directories(folder);
        std::string command = script + "\n";
        for (std::size_t i = 0; i < files.size(); ++i) {
            std::string name = "drawing" + std::to_string(i + 1) + ".dxf";
            copyWritable(files[i], folder / name);
            command += name + "\n";
        }
        for (const std::string& arg : args) command += arg + "\n";
        writeFile(folder / "command", command);
        writeFile(folder / "expected", expected);
        std::cout << "ezdxf check recorded for the Linux side: " << script << "\n";
    }

    fs::path dir_;
    int recorded_ = 0;
};

}  // namespace tvrhost_test

// The fixture of tvrhost's end-to-end tests: the built program runs as a child process on
// copies of drawings in a scratch folder; ezdxf (through check_result.py) reads what it wrote.
// Starting a child is the platform's: child_process_posix.cpp, child_process_win32.cpp.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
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

struct Outcome {
    int status = -1;
    std::string out, err;
};

// Runs program with args in cwd, stdin from a file holding input; its exit status (-1 when it
// did not exit by itself) and output. Arguments are UTF-8.
Outcome runProgram(const std::string& program, const std::vector<std::string>& args,
                   const fs::path& cwd, const std::string& input = "");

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
    }
    void TearDown() override {
        if (!HasFailure()) fs::remove_all(dir_);
    }

    fs::path source(const std::string& relative) const {
        return fs::absolute(fs::path(env("TVR_SOURCE_DIR"))) / relative;
    }
    // A copy of a drawing in the scratch folder.
    fs::path copyIn(const fs::path& drawing, const std::string& name = "") {
        fs::path target = dir_ / (name.empty() ? drawing.filename().string() : name);
        fs::copy_file(drawing, target, fs::copy_options::overwrite_existing);
        return target;
    }
    fs::path samplePlan() { return copyIn(source("examples/road_plan.dxf"), "plan.dxf"); }

    // The built tvrhost, absolute: the tests run it in the scratch folder.
    std::string tvrhostProgram() const {
        return (fs::absolute(fs::path(env("TVR_BIN_DIR"))) / "tvrhost").string();
    }
    Outcome tvrhost(const std::vector<std::string>& args, const std::string& input = "") {
        return runProgram(tvrhostProgram(), args, dir_, input);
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

    // The ezdxf check, where Linux's python3 is at hand. Under Wine it is left to the Linux
    // build's run of the same test, and the output says so.
    void expectEzdxfAccepts(const fs::path& result, const fs::path& before,
                            const std::vector<std::string>& expected) {
        if (!linuxAtHand()) {
            std::cout << "ezdxf check left to the Linux build: " << kNoLinuxHere << "\n";
            return;
        }
        EXPECT_EQ(check(result, before, expected), "ok");
    }

    fs::path dir_;
};

}  // namespace tvrhost_test

// The step of starting a child that the terminal tests share with runProgram on POSIX systems.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace tvrhost_test {

// In a forked child: becomes program with args, working in cwd.
[[noreturn]] void execIn(const std::filesystem::path& cwd, const std::string& program,
                         const std::vector<std::string>& args);

}  // namespace tvrhost_test

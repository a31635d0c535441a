// The process (this_process.h) on POSIX systems: arguments are bytes, UTF-8 by convention, and the
// executable is found through /proc.
#include <unistd.h>

#include "this_process.h"

namespace tvrhost {

std::vector<std::string> programArguments(int argc, char** argv) {
    return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

std::filesystem::path executableFolder() {
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : self.parent_path();
}

bool standardInputIsTerminal() { return isatty(STDIN_FILENO) == 1; }
bool standardOutputIsTerminal() { return isatty(STDOUT_FILENO) == 1; }

void prepareStandardStreams() {}

}  // namespace tvrhost

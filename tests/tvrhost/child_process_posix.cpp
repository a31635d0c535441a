// Starting a child (tvrhost_fixture.h) on POSIX systems: fork and exec.
#include "child_process_posix.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tvrhost_fixture.h"

namespace tvrhost_test {

bool linuxAtHand() { return true; }

[[noreturn]] void execIn(const fs::path& cwd, const std::string& program,
                         const std::vector<std::string>& args) {
    if (chdir(cwd.c_str()) != 0) _exit(126);
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
}

Outcome runProgram(const std::string& program, const std::vector<std::string>& args,
                   const fs::path& cwd, const std::string& input) {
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

}  // namespace tvrhost_test

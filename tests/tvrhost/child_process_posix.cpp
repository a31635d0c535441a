// Starting a child (tvrhost_fixture.h) on POSIX systems: fork and exec.
#include "child_process_posix.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "tvrhost_fixture.h"

namespace tvrhost_test {

bool linuxAtHand() { return true; }

// Leaves through _exit on failure, so the forked copy never runs the parent's exit handlers or
// flushes its buffered output a second time. Status 126 means that the folder could not be
// entered, 127 that the program could not be started.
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
    // The streams are files and not pipes, so a child with much output never blocks on a parent
    // that is only waiting for it.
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
    // A child ended by a signal has no exit status, so run.status then keeps its initial value.
    if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) {
        run.status = WEXITSTATUS(status);
    }
    run.out = readFile(out);
    run.err = readFile(err);
    return run;
}

void useStateFolder(const fs::path& folder) { setenv("XDG_STATE_HOME", folder.c_str(), 1); }

struct RunningProgram::Impl {
    pid_t pid = -1;
    int in = -1;
    int out = -1;
    std::string shown;
    // Where the next search in shown begins, just past the last text found.
    std::size_t matched = 0;
};

RunningProgram::RunningProgram(const std::string& program, const std::vector<std::string>& args,
                               const fs::path& cwd)
    : impl_(std::make_unique<Impl>()) {
    int in[2], out[2];
    // The copies that dup2 makes lose O_CLOEXEC, so the program starts with only its ends of the
    // pipes. Were it to inherit the write end of its own input, that input would never end.
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) return;
    impl_->pid = fork();
    if (impl_->pid == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        execIn(cwd, program, args);
    }
    // With the parent's copy of the child's output end closed, read reports the end once the child
    // is gone.
    close(in[0]);
    close(out[1]);
    impl_->in = in[1];
    impl_->out = out[0];
}

RunningProgram::~RunningProgram() {
    kill();
    if (impl_->in >= 0) close(impl_->in);
    if (impl_->out >= 0) close(impl_->out);
}

void RunningProgram::send(const std::string& lines) {
    ASSERT_EQ(write(impl_->in, lines.data(), lines.size()), static_cast<ssize_t>(lines.size()));
}

// Each match uses up the output before it, so waiting twice for the same prompt needs two prompts.
// The 60 seconds count from the last output, as every read starts a new poll.
bool RunningProgram::waitFor(const std::string& text) {
    for (;;) {
        const std::size_t found = impl_->shown.find(text, impl_->matched);
        if (found != std::string::npos) {
            impl_->matched = found + text.size();
            return true;
        }
        pollfd output{impl_->out, POLLIN, 0};
        char buffer[4096];
        if (poll(&output, 1, 60000) <= 0) return false;
        const ssize_t n = read(impl_->out, buffer, sizeof buffer);
        if (n <= 0) return false;
        impl_->shown.append(buffer, static_cast<std::size_t>(n));
    }
}

void RunningProgram::kill() {
    // Also guards against a pid of -1, which ::kill would take as every process it may signal.
    // Resetting the pid below lets the destructor call this again without effect.
    if (impl_->pid <= 0) return;
    ::kill(impl_->pid, SIGKILL);
    waitpid(impl_->pid, nullptr, 0);
    impl_->pid = -1;
}

const std::string& RunningProgram::shown() const { return impl_->shown; }

}  // namespace tvrhost_test

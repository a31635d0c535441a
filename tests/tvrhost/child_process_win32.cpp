// Starting a child (tvrhost_fixture.h) on Windows: CreateProcessW, its standard streams on
// files, its arguments quoted as CommandLineToArgvW splits them again.
#include <windows.h>

#include "standin/unique_handle.h"
#include "standin/windows_text.h"
#include "tvrhost_fixture.h"

namespace tvrhost_test {
namespace {

// A child that has not ended after this long is stopped and fails its test.
constexpr DWORD kTimeoutMs = 5 * 60 * 1000;

// One argument as the C runtime and CommandLineToArgvW read it back.
std::wstring quoted(const std::wstring& argument) {
    // An empty argument needs its quotes too, or it would vanish from the command line.
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
        return argument;
    }
    std::wstring out = L"\"";
    std::size_t backslashes = 0;
    for (wchar_t c : argument) {
        if (c == L'\\') {
            // Held back until the next character shows whether they stand before a quote. For a\"b
            // the one backslash becomes 2 * 1 + 1 = 3, followed by the quote; in a\b c it stays
            // single.
            ++backslashes;
            continue;
        }
        // Backslashes before a quote are doubled, and the quote escaped.
        out.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        backslashes = 0;
        out += c;
    }
    out.append(2 * backslashes, L'\\');  // before the closing quote
    return out + L"\"";
}

// The TRUE in the attributes marks the handle as inheritable; CreateProcessW hands on only handles
// marked so, even when told to inherit.
standin::UniqueHandle inheritable(const fs::path& path, DWORD access, DWORD disposition) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    return standin::UniqueHandle(CreateFileW(path.c_str(), access, FILE_SHARE_READ, &inherit,
                                             disposition, FILE_ATTRIBUTE_NORMAL, nullptr));
}

}  // namespace

bool linuxAtHand() { return false; }

// Changes this process's own environment, which children started later receive because
// CreateProcessW is given no environment block. It must therefore be called before the child is
// started.
void useStateFolder(const fs::path& folder) {
    _wputenv_s(L"LOCALAPPDATA", folder.wstring().c_str());
}

// The handles close themselves when this is destroyed, so the destructor has only the process to
// stop.
struct RunningProgram::Impl {
    standin::UniqueHandle process;
    standin::UniqueHandle in;
    standin::UniqueHandle out;
    std::string shown;
    std::size_t matched = 0;
};

RunningProgram::RunningProgram(const std::string& program, const std::vector<std::string>& args,
                               const fs::path& cwd)
    : impl_(std::make_unique<Impl>()) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE childIn = nullptr, parentIn = nullptr, parentOut = nullptr, childOut = nullptr;
    if (!CreatePipe(&childIn, &parentIn, &inherit, 0)) return;
    if (!CreatePipe(&parentOut, &childOut, &inherit, 0)) return;
    // The child's ends belong to the constructor and close when it returns. From then on the child
    // alone holds them, so waitFor sees the pipe break once the child has ended.
    const standin::UniqueHandle childInOwned(childIn), childOutOwned(childOut);
    impl_->in = standin::UniqueHandle(parentIn);
    impl_->out = standin::UniqueHandle(parentOut);
    // The parent's ends stay out of the child, or its input would never end.
    SetHandleInformation(parentIn, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(parentOut, HANDLE_FLAG_INHERIT, 0);
    std::wstring commandLine = quoted(standin::toWide(program));
    // Built in a string of its own, since CreateProcessW may write into the buffer it is given.
    for (const std::string& arg : args) commandLine += L" " + quoted(standin::toWide(arg));
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = childIn;
    startup.hStdOutput = childOut;
    // Errors are not captured here: they go where the test program's own go, and shown holds
    // standard output alone.
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION child{};
    // On failure process stays empty, which makes kill do nothing.
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                        cwd.c_str(), &startup, &child)) {
        return;
    }
    impl_->process = standin::UniqueHandle(child.hProcess);
    CloseHandle(child.hThread);
}

RunningProgram::~RunningProgram() { kill(); }

void RunningProgram::send(const std::string& lines) {
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(impl_->in.get(), lines.data(), static_cast<DWORD>(lines.size()), &written,
                          nullptr));
    ASSERT_EQ(written, lines.size());
}

bool RunningProgram::waitFor(const std::string& text) {
    // One deadline for the whole call, not renewed by output, though it is checked only while the
    // pipe is empty.
    const ULONGLONG deadline = GetTickCount64() + 60000;
    for (;;) {
        const std::size_t found = impl_->shown.find(text, impl_->matched);
        if (found != std::string::npos) {
            impl_->matched = found + text.size();
            return true;
        }
        // A pipe cannot be waited on with a timeout: it is looked at until something is there.
        DWORD available = 0;
        // Fails once the child's end is closed and nothing is left to read, which ends the wait
        // without running to the deadline.
        if (!PeekNamedPipe(impl_->out.get(), nullptr, 0, nullptr, &available, nullptr)) {
            return false;
        }
        if (available == 0) {
            if (GetTickCount64() > deadline) return false;
            Sleep(10);
            continue;
        }
        char buffer[4096];
        DWORD n = 0;
        // Something is known to be there, so this returns at once with up to 4096 bytes; a longer
        // output takes further rounds, and a text split between two reads is still found because
        // the search runs over shown.
        if (!ReadFile(impl_->out.get(), buffer, sizeof buffer, &n, nullptr) || n == 0) {
            return false;
        }
        impl_->shown.append(buffer, n);
    }
}

void RunningProgram::kill() {
    if (!impl_->process) return;
    TerminateProcess(impl_->process.get(), 1);
    // TerminateProcess only asks for the end, so the wait makes sure that the process is gone
    // before its handle is given up. The emptied handle lets the destructor repeat the call after
    // a test has made it.
    WaitForSingleObject(impl_->process.get(), INFINITE);
    impl_->process = standin::UniqueHandle();
}

const std::string& RunningProgram::shown() const { return impl_->shown; }

Outcome runProgram(const std::string& program, const std::vector<std::string>& args,
                   const fs::path& cwd, const std::string& input) {
    const fs::path in = cwd / ".stdin", out = cwd / ".stdout", err = cwd / ".stderr";
    writeFile(in, input);
    // Each early return hands back run with the status it was made with, as does a child stopped
    // at the timeout.
    Outcome run;
    {
        // These live in an inner block so that the parent's handles are closed before the output
        // files are read back below.
        const standin::UniqueHandle stdIn = inheritable(in, GENERIC_READ, OPEN_EXISTING);
        const standin::UniqueHandle stdOut = inheritable(out, GENERIC_WRITE, CREATE_ALWAYS);
        const standin::UniqueHandle stdErr = inheritable(err, GENERIC_WRITE, CREATE_ALWAYS);
        if (!stdIn || !stdOut || !stdErr) return run;
        std::wstring commandLine = quoted(standin::toWide(program));
        for (const std::string& arg : args) commandLine += L" " + quoted(standin::toWide(arg));
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = stdIn.get();
        startup.hStdOutput = stdOut.get();
        startup.hStdError = stdErr.get();
        PROCESS_INFORMATION child{};
        // No application name: the system finds the program as a shell would, ".exe" added.
        if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                            cwd.c_str(), &startup, &child)) {
            return run;
        }
        const standin::UniqueHandle process(child.hProcess), thread(child.hThread);
        DWORD status = 0;
        // The exit code is asked for only after the process has ended; before that the system
        // would report it as still active.
        if (WaitForSingleObject(process.get(), kTimeoutMs) != WAIT_OBJECT_0) {
            TerminateProcess(process.get(), 1);
            WaitForSingleObject(process.get(), INFINITE);
        } else if (GetExitCodeProcess(process.get(), &status)) {
            run.status = static_cast<int>(status);
        }
    }
    run.out = readFile(out);
    run.err = readFile(err);
    return run;
}

}  // namespace tvrhost_test

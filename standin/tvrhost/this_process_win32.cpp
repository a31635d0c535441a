// The process (this_process.h) on Windows.
#include <windows.h>
// after windows.h, which it needs
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <cstdio>

#include "standin/windows_text.h"
#include "this_process.h"

namespace tvrhost {
namespace {

bool isConsole(DWORD which) {
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(which), &mode) != 0;
}

}  // namespace

// The C runtime's argv is in the ANSI code page, which has no Chinese on most machines: the
// arguments are taken from the wide command line instead.
std::vector<std::string> programArguments(int, char**) {
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> arguments;
    for (int i = 1; wide != nullptr && i < count; ++i) {
        arguments.push_back(standin::fromWide(wide[i]));
    }
    LocalFree(wide);
    return arguments;
}

std::filesystem::path executableFolder() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return {};
        if (length < path.size()) {
            path.resize(length);
            return std::filesystem::path(path).parent_path();
        }
        path.resize(path.size() * 2);
    }
}

bool standardInputIsTerminal() { return isConsole(STD_INPUT_HANDLE); }
bool standardOutputIsTerminal() { return isConsole(STD_OUTPUT_HANDLE); }

// Bytes go out and come in as they are: no "\r" added before a line feed (the transcript and
// the messages are the same bytes as on Linux), and the reader drops a "\r" itself. A console
// shows and reads UTF-8, as tvrhost writes it.
void prepareStandardStreams() {
    std::fflush(nullptr);
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    if (isConsole(STD_OUTPUT_HANDLE) || isConsole(STD_ERROR_HANDLE)) SetConsoleOutputCP(CP_UTF8);
    if (isConsole(STD_INPUT_HANDLE)) SetConsoleCP(CP_UTF8);
}

}  // namespace tvrhost

// The process (this_process.h) on Windows.
#include <windows.h>
// after windows.h, which it needs
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <streambuf>
#include <string_view>

#include "standin/windows_text.h"
#include "this_process.h"

namespace tvrhost {
namespace {

bool isConsole(DWORD which) {
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(which), &mode) != 0;
}

// The length of the longest prefix of bytes that ends with a whole UTF-8 character.
std::size_t wholeCharacters(std::string_view bytes) {
    for (std::size_t back = 1; back <= 4 && back <= bytes.size(); ++back) {
        const auto byte = static_cast<unsigned char>(bytes[bytes.size() - back]);
        if ((byte & 0xC0) == 0x80) continue;  // a continuation byte: the lead is further back
        const std::size_t length = byte < 0x80 ? 1 : byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : 2;
        return length > back ? bytes.size() - back : bytes.size();
    }
    return bytes.size();
}

// A standard stream on a console: the UTF-8 that tvrhost writes goes to the console as UTF-16,
// through WriteConsoleW, so that Chinese shows whatever the console's code page, and however
// the bytes of a character fall across writes (the console converts what WriteFile gives it
// write by write; Wine's shows every character that way as garbage). The bytes of a character
// not yet whole wait for the rest.
class ConsoleOutput : public std::streambuf {
  public:
    explicit ConsoleOutput(HANDLE console) : console_(console) {
        setp(buffer_, buffer_ + sizeof buffer_);
    }

  protected:
    int_type overflow(int_type c) override {
        if (sync() != 0) return traits_type::eof();
        if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
        if (pptr() == epptr()) return traits_type::eof();
        *pptr() = traits_type::to_char_type(c);
        pbump(1);
        return c;
    }

    int sync() override {
        const std::string_view bytes(pbase(), static_cast<std::size_t>(pptr() - pbase()));
        const std::size_t whole = wholeCharacters(bytes);
        const std::wstring wide = standin::toWide(bytes.substr(0, whole));
        bool written = true;
        for (std::size_t at = 0; written && at < wide.size();) {
            DWORD count = 0;
            written = WriteConsoleW(console_, wide.data() + at,
                                    static_cast<DWORD>(wide.size() - at), &count, nullptr) &&
                      count > 0;
            at += count;
        }
        const std::string_view rest = bytes.substr(whole);
        std::copy(rest.begin(), rest.end(), buffer_);
        setp(buffer_, buffer_ + sizeof buffer_);
        pbump(static_cast<int>(rest.size()));
        return written ? 0 : -1;
    }

  private:
    HANDLE console_;
    char buffer_[4096];
};

// Standard output or error, on a console, through a ConsoleOutput. It is never destroyed: the
// streams flush into it as the process exits.
void writeToConsole(std::ostream& stream, DWORD which) {
    if (isConsole(which)) stream.rdbuf(new ConsoleOutput(GetStdHandle(which)));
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
// is written in UTF-16 (ConsoleOutput) and typed at in UTF-16 (console_lines_win32.cpp); the
// C runtime's own writes to it, if any, are in UTF-8.
void prepareStandardStreams() {
    std::fflush(nullptr);
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    if (isConsole(STD_OUTPUT_HANDLE) || isConsole(STD_ERROR_HANDLE)) SetConsoleOutputCP(CP_UTF8);
    if (isConsole(STD_INPUT_HANDLE)) SetConsoleCP(CP_UTF8);
    writeToConsole(std::cout, STD_OUTPUT_HANDLE);
    writeToConsole(std::cerr, STD_ERROR_HANDLE);
}

}  // namespace tvrhost

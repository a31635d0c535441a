/*
 * Converts by way of UTF-16 strings and the functions of utf.h, and fetches the system's message
 * for an error code.
 */
#include "standin/windows_text.h"

#include <windows.h>

#include "standin/utf.h"

namespace standin {

// wchar_t is UTF-16 on Windows: the conversions are the stand-in's own, code unit for code unit.
std::wstring toWide(std::string_view utf8) {
    const std::u16string text = fromUtf8(utf8);
    return std::wstring(text.begin(), text.end());
}

std::string fromWide(std::wstring_view wide) {
    return toUtf8(std::u16string(wide.begin(), wide.end()));
}

std::string windowsErrorText(unsigned long code) {
    wchar_t* text = nullptr;
    // With ALLOCATE_BUFFER the system stores the address of its own buffer in text, hence the cast
    // of a pointer's address. IGNORE_INSERTS leaves marks such as %1 alone, as no arguments are
    // given for them.
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    // Copied before the buffer is freed; text is still null when there is no message.
    std::wstring message(text != nullptr ? text : L"", text != nullptr ? length : 0);
    LocalFree(text);
    while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' ||
                                message.back() == L' ' || message.back() == L'.')) {
        message.pop_back();
    }
    if (message.empty()) return "error " + std::to_string(code);
    return fromWide(message);
}

}  // namespace standin

#include <windows.h>

#include "dynamic_library.h"
#include "standin/host_text.h"
#include "standin/utf.h"

namespace standin {
namespace {

// The system's text for an error code, without its line break.
std::string systemMessage(DWORD code) {
    wchar_t* text = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring message(text != nullptr ? text : L"", text != nullptr ? length : 0);
    LocalFree(text);
    while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' ||
                                message.back() == L' ' || message.back() == L'.')) {
        message.pop_back();
    }
    if (message.empty()) return "error " + std::to_string(code);
    return toUtf8(fromHost(message.c_str()));
}

}  // namespace

bool looksLikeSharedLibrary(std::string_view firstBytes) { return firstBytes.substr(0, 2) == "MZ"; }

Result<void*> openSharedLibrary(const std::string& path) {
    HMODULE library = LoadLibraryW(toHost(fromUtf8(path)).c_str());
    if (library == nullptr) return Failure{systemMessage(GetLastError())};
    return reinterpret_cast<void*>(library);
}

void* findExport(void* library, const char* name) {
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}

void closeSharedLibrary(void* library) { FreeLibrary(static_cast<HMODULE>(library)); }

}  // namespace standin

/*
 * Wraps LoadLibraryW, GetProcAddress and FreeLibrary, handing the HMODULE out as a plain void
 * pointer that the later calls cast back.
 */
#include <windows.h>

#include "dynamic_library.h"
#include "standin/windows_text.h"

namespace standin {

// An empty or one-byte file gives a shorter view and does not match.
bool looksLikeSharedLibrary(std::string_view firstBytes) { return firstBytes.substr(0, 2) == "MZ"; }

Result<void*> openSharedLibrary(const std::string& path) {
    HMODULE library = LoadLibraryW(toWide(path).c_str());
    if (library == nullptr) return Failure{windowsErrorText(GetLastError())};
    return reinterpret_cast<void*>(library);
}

void* findExport(void* library, const char* name) {
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}

void closeSharedLibrary(void* library) { FreeLibrary(static_cast<HMODULE>(library)); }

}  // namespace standin

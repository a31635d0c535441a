// The platform's dynamic loader, as the module loader uses it. Opening a library runs its
// process-attach step and closing it runs process detach; exports are found by their
// undecorated names. Paths are UTF-8. One implementation per platform: dlopen and dlsym
// (dynamic_library_posix.cpp), LoadLibraryW and GetProcAddress (dynamic_library_win32.cpp).
#pragma once

#include <string>
#include <string_view>

#include "standin/result.h"

namespace standin {

// True when a file starting with these bytes is a shared library of this platform (an ELF
// object, or a PE file on Windows); the loader is not asked about other files.
bool looksLikeSharedLibrary(std::string_view firstBytes);

// The opened library, or the loader's explanation.
Result<void*> openSharedLibrary(const std::string& path);
// The named export, or null.
void* findExport(void* library, const char* name);
void closeSharedLibrary(void* library);

}  // namespace standin

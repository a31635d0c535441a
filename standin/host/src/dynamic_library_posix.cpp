/*
 * Wraps dlopen, dlsym and dlclose for the module loader; the handle that openSharedLibrary returns
 * goes to the other two functions.
 */
#include <dlfcn.h>

#include "dynamic_library.h"

namespace standin {

bool looksLikeSharedLibrary(std::string_view firstBytes) {
    constexpr std::string_view kElfMagic("\x7f\x45\x4c\x46", 4);  // 0x7f, "ELF"
    return firstBytes.substr(0, 4) == kElfMagic;
}

Result<void*> openSharedLibrary(const std::string& path) {
    // RTLD_NOW binds symbols here, so an unresolved one fails the open, not a later call.
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        const char* message = dlerror();
        return Failure{message != nullptr ? message : "unknown error"};
    }
    return library;
}

void* findExport(void* library, const char* name) {
    dlerror();
    return dlsym(library, name);
}

void closeSharedLibrary(void* library) { dlclose(library); }

}  // namespace standin

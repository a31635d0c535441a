/*
 * Loads an extension module, starts it, passes it messages and unloads it. loadModule checks the
 * file, opens the library, looks for both required exports, compares API versions and only then
 * sends kInitAppMsg. From a successful load on, a LoadedModule is the one owner of the library
 * handle: moving it empties the source, and destroying it sends kUnloadAppMsg before closing the
 * library.
 */
#include "standin/module_loader.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "arx/rx.h"
#include "dynamic_library.h"

namespace standin {
namespace {

using EntryPoint = AcRx::AppRetCode (*)(AcRx::AppMsgCode, void*);
using ApiVersion = int (*)();

// The cast shows a negative number as its bit pattern: 26 gives 0x1A, -1 gives 0xFFFFFFFF with a
// 32-bit int.
std::string hex(int value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", static_cast<unsigned>(value));
    return text;
}

// A plain reason before the loader is asked: a missing file or one that is no shared library
// would otherwise only give the loader's terse message.
Result<void> checkFile(const std::string& path) {
    // The u8string marks the bytes as UTF-8; a plain string would be read in the system's own
    // encoding on Windows.
    const std::filesystem::path filePath(std::u8string(path.begin(), path.end()));
    std::ifstream file(filePath, std::ios::binary);
    if (!file) return Failure{"cannot open module " + path + ": " + std::strerror(errno)};
    char magic[4] = {};
    file.read(magic, sizeof magic);
    // Only the bytes really read are passed on, so a file shorter than four bytes is judged by its
    // true length.
    if (!looksLikeSharedLibrary(std::string_view(magic, std::size_t(file.gcount())))) {
        return Failure{"cannot load module " + path + ": not a shared library"};
    }
    return {};
}

void* resolve(void* library, const char* name) { return findExport(library, name); }

}  // namespace

LoadedModule::LoadedModule(void* library, std::string path)
    : library_(library), path_(std::move(path)) {}

LoadedModule::LoadedModule(LoadedModule&& other) noexcept
    : library_(other.library_), path_(std::move(other.path_)) {
    other.library_ = nullptr;
}

LoadedModule& LoadedModule::operator=(LoadedModule&& other) noexcept {
    if (this != &other) {
        // The library held so far is unloaded first, or its handle would be lost. The
        // self-assignment test keeps this from closing the library being assigned.
        unload();
        library_ = other.library_;
        path_ = std::move(other.path_);
        other.library_ = nullptr;
    }
    return *this;
}

LoadedModule::~LoadedModule() { unload(); }

// The entry point is looked up again for each message; with no library or no such export the
// answer is kRetError.
int LoadedModule::send(int message, void* packet) {
    if (library_ == nullptr) return AcRx::kRetError;
    auto entry = reinterpret_cast<EntryPoint>(resolve(library_, "acrxEntryPoint"));
    if (entry == nullptr) return AcRx::kRetError;
    return entry(static_cast<AcRx::AppMsgCode>(message), packet);
}

void LoadedModule::unload() {
    if (library_ == nullptr) return;
    // Sent while the library is still open, since the entry point is code inside it. The answer is
    // ignored: the module cannot refuse to be unloaded.
    send(AcRx::kUnloadAppMsg, library_);
    closeSharedLibrary(library_);
    library_ = nullptr;
}

Result<LoadedModule> loadModule(const std::string& path) {
    if (Result<void> checked = checkFile(path); !checked) return Failure{checked.error()};

    // Loading runs the module's process-attach step.
    Result<void*> opened = openSharedLibrary(path);
    if (!opened) return Failure{"cannot load module " + path + ": " + opened.error()};
    void* library = *opened;
    auto fail = [library](std::string message) {
        closeSharedLibrary(library);
        return Failure{std::move(message)};
    };
    auto version = reinterpret_cast<ApiVersion>(resolve(library, "acrxGetApiVersion"));
    if (version == nullptr) {
        return fail("cannot load module " + path + ": it does not export acrxGetApiVersion");
    }
    if (resolve(library, "acrxEntryPoint") == nullptr) {
        return fail("cannot load module " + path + ": it does not export acrxEntryPoint");
    }
    // Compared before the first message, so a module built for another version never gets
    // kInitAppMsg.
    int built = version();
    if (built != kAcrxApiVersion) {
        return fail("cannot load module " + path + ": it was built for API version " + hex(built) +
                    ", this host runs API version " + hex(kAcrxApiVersion));
    }
    LoadedModule module(library, path);
    int answer = module.send(AcRx::kInitAppMsg, library);
    if (answer != AcRx::kRetOK) {
        // Refused to initialise: unload without the unload message.
        module.library_ = nullptr;
        // fail() closes the library, so the module had to let go of it above; its destructor would
        // otherwise close it a second time.
        return fail("cannot load module " + path + ": it refused to initialise (answer " +
                    std::to_string(answer) + ")");
    }
    return module;
}

}  // namespace standin

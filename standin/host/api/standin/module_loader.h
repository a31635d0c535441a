// Loads a host module file (Tovrandi.arx) as the host does: the platform's dynamic loader runs
// its process-attach step, the exports acrxGetApiVersion and acrxEntryPoint are resolved by
// their undecorated names, a module built for another API version is refused, and message 1
// (initialise) is sent. Unloading sends message 2 and lets the loader run process detach.
#pragma once

#include <string>

#include "standin/result.h"

namespace standin {

// A loaded module. Move-only: unloading twice would send message 2 twice.
class LoadedModule {
  public:
    LoadedModule(LoadedModule&& other) noexcept;
    LoadedModule& operator=(LoadedModule&& other) noexcept;
    LoadedModule(const LoadedModule&) = delete;
    LoadedModule& operator=(const LoadedModule&) = delete;
    ~LoadedModule();  // unloads

    // Sends a message through acrxEntryPoint; the module's answer.
    int send(int message, void* packet = nullptr);
    const std::string& path() const { return path_; }

  private:
    friend Result<LoadedModule> loadModule(const std::string& path);
    LoadedModule(void* library, std::string path);
    void unload();
    void* library_ = nullptr;
    std::string path_;
};

// Loads and initialises the module at path. On failure, what went wrong, naming the file, and
// nothing stays loaded.
Result<LoadedModule> loadModule(const std::string& path);

}  // namespace standin

// Process attach and detach on this platform. Windows calls a DLL's DllMain when it maps and
// unmaps the file; here the dynamic loader runs the shared object's constructor and destructor
// functions instead, so these two pass the same notifications on, with the module's own
// handle (its load address) as the instance handle. Built into Tovrandi.arx only: a program
// that links the module's code statically is no loaded module and gets no notifications.
#include <dlfcn.h>

#include "host/host.h"
#include "shell/dll_main.h"

namespace {

const char anchor = 0;
HINSTANCE attachedHandle = nullptr;

HINSTANCE ownModuleHandle() {
    Dl_info info{};
    if (dladdr(&anchor, &info) == 0) return nullptr;
    return info.dli_fbase;
}

__attribute__((constructor)) void processAttach() {
    attachedHandle = ownModuleHandle();
    DllMain(attachedHandle, DLL_PROCESS_ATTACH, nullptr);
}

__attribute__((destructor)) void processDetach() {
    DllMain(attachedHandle, DLL_PROCESS_DETACH, nullptr);
}

}  // namespace

#include "shell/dll_main.h"

#include <new>

namespace {

AFX_EXTENSION_MODULE extensionRecord;
// Nonzero once AfxInitExtensionModule has succeeded for extensionRecord; detach terminates
// the record only then.
int extensionInitialised = 0;

void attachProcess(HINSTANCE instance) {
    if (extensionInitialised == 0) {
        extensionInitialised = AfxInitExtensionModule(extensionRecord, instance) != 0 ? 1 : 0;
        // A failed allocation leaves the module without the library, and still loading.
        if (extensionInitialised != 0) {
            // MFC's chain of libraries owns it; terminating the record deletes it.
            new (std::nothrow) CDynLinkLibrary(extensionRecord, FALSE);
        }
    }
    InitAcUiDLL();
}

void detachProcess() {
    if (extensionInitialised != 0) {
        AfxTermExtensionModule(extensionRecord, FALSE);
        extensionInitialised = 0;
    }
}

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID /*reserved*/) noexcept {
    if (reason == DLL_PROCESS_ATTACH) {
        attachProcess(instance);
    } else if (reason == DLL_PROCESS_DETACH) {
        detachProcess();
    }
    return TRUE;
}

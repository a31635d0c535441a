/*
 * Routes each numbered host message to one handler method through a table of member pointers. Only
 * the module-load handler does work: it makes the registrations that the object's two flags ask
 * for, then calls initHook. The other handlers here just answer kRetOK, as does the dispatcher for
 * a code outside the table. The flags are read while the load message is handled, so they must be
 * set before it arrives.
 */
#include "shell/arx_app.h"

#include <cstdint>

#include "shell/host_services.h"

namespace {

using Handler = AcRx::AppRetCode (AcRxDbxApp::*)(void*);

// The handlers in declaration order: the index is the message's slot.
constexpr Handler kHandlers[] = {
    &AcRxDbxApp::onModuleLoad,
    &AcRxDbxApp::onModuleUnload,
    &AcRxDbxApp::onLoadDwg,
    &AcRxDbxApp::onUnloadDwg,
    &AcRxDbxApp::onInvokeSubroutine,
    &AcRxDbxApp::onConfig,
    &AcRxDbxApp::onEnd,
    &AcRxDbxApp::onQuit,
    &AcRxDbxApp::onSave,
    &AcRxDbxApp::onDependency,
    &AcRxDbxApp::onNoDependency,
    &AcRxDbxApp::onOleUnload,
    &AcRxDbxApp::onPreQuit,
    &AcRxDbxApp::onInitDialog,
    &AcRxDbxApp::onEndDialog,
    &AcRxDbxApp::onNullMessage,
};
constexpr std::uint32_t kLastMessage = 15;
// A handler added or dropped without changing kLastMessage stops the build, so the range check
// below also bounds the table index.
static_assert(std::size(kHandlers) == kLastMessage + 1);

}  // namespace

// Being noexcept, this ends the process if a handler throws.
AcRx::AppRetCode AcRxDbxApp::handleAppMessage(AcRx::AppMsgCode message, void* appId) noexcept {
    // Unsigned, so a negative code becomes a huge one and fails the range check too.
    const auto code = static_cast<std::uint32_t>(message);
    if (code > kLastMessage) return AcRx::kRetOK;
    // Code 0 has the last slot and the others sit one lower: 1 gives slot 0 (onModuleLoad), 15
    // gives slot 14 (onEndDialog), 0 gives slot 15 (onNullMessage).
    const std::uint32_t slot = code == 0 ? kLastMessage : code - 1;
    return (this->*kHandlers[slot])(appId);
}

AcRx::AppRetCode AcRxDbxApp::onModuleLoad(void* appId) {
    if (unlockApplication_) {
        // Without a linker the step is skipped and loading still succeeds.
        if (AcRxDynamicLinker* linker = tvr::findDynamicLinker()) linker->unlockApplication(appId);
    }
    if (mdiAware_) {
        if (AcRxDynamicLinker* linker = tvr::findDynamicLinker())
            linker->registerAppMDIAware(appId);
    }
    // Runs last, after any unlocking and MDI registration, and whatever their outcome.
    initHook();
    return AcRx::kRetOK;
}

AcRx::AppRetCode AcRxDbxApp::onModuleUnload(void*) { return AcRx::kRetOK; }
AcRx::AppRetCode AcRxDbxApp::onLoadDwg(void*) { return AcRx::kRetOK; }
AcRx::AppRetCode AcRxDbxApp::onUnloadDwg(void*) { return AcRx::kRetOK; }
AcRx::AppRetCode AcRxDbxApp::onInvokeSubroutine(void*) { return AcRx::kRetOK; }
AcRx::AppRetCode AcRxDbxApp::onConfig(void*) { return AcRx::kRetOK; }
AcRx::AppRetCode AcRxDbxApp::onEnd(void*) { return AcRx::kRetOK; }
AcRx::AppRetCode AcRxDbxApp::onQuit(void*) { return AcRx::kRetOK; }
AcRx::AppRetCode AcRxDbxApp::onSave(void*) { return AcRx::kRetOK; }
AcRx::AppRetCode AcRxDbxApp::onDependency(void*) { return AcRx::kRetOK; }
AcRx::AppRetCode AcRxDbxApp::onNoDependency(void*) { return AcRx::kRetOK; }
AcRx::AppRetCode AcRxDbxApp::onOleUnload(void*) { return AcRx::kRetOK; }
AcRx::AppRetCode AcRxDbxApp::onPreQuit(void*) { return AcRx::kRetOK; }
AcRx::AppRetCode AcRxDbxApp::onInitDialog(void*) { return AcRx::kRetOK; }
AcRx::AppRetCode AcRxDbxApp::onEndDialog(void*) { return AcRx::kRetOK; }
AcRx::AppRetCode AcRxDbxApp::onNullMessage(void*) { return AcRx::kRetOK; }

// Passes on to the base so that the flags and initHook still take effect.
AcRx::AppRetCode AcRxArxApp::onModuleLoad(void* appId) { return AcRxDbxApp::onModuleLoad(appId); }
AcRx::AppRetCode AcRxArxApp::onModuleUnload(void*) { return AcRx::kRetOK; }
AcRx::AppRetCode AcRxArxApp::onLoadDwg(void*) { return AcRx::kRetOK; }
AcRx::AppRetCode AcRxArxApp::onUnloadDwg(void*) { return AcRx::kRetOK; }
AcRx::AppRetCode AcRxArxApp::onInvokeSubroutine(void*) { return AcRx::kRetOK; }

// The module's export to the host: every application message goes to the application object.
// The host calls it through a plain C entry: nothing may unwind out of it. The host's
// declaration is not noexcept, so the definition cannot be either; it only
// calls handleAppMessage, which is noexcept, so a failure ends the process there instead of
// unwinding into the host.
#include "shell/tovrandi_app.h"

extern "C" AcRx::AppRetCode acrxEntryPoint(AcRx::AppMsgCode message, void* appId) {
    return theTovrandiApp.handleAppMessage(message, appId);
}

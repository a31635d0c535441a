// The module's export to the host: every application message goes to the application object.
#include "shell/tovrandi_app.h"

extern "C" AcRx::AppRetCode acrxEntryPoint(AcRx::AppMsgCode message, void* appId) {
    return theTovrandiApp.handleAppMessage(message, appId);
}

// A module built for release 17: the host must refuse it without sending it a message.
#include "arx/arx.h"

extern "C" AcRx::AppRetCode acrxEntryPoint(AcRx::AppMsgCode msg, void*) {
    acutPrintf(ACRX_T("message %d;"), static_cast<int>(msg));
    return AcRx::kRetOK;
}

extern "C" int acrxGetApiVersion() { return 0x110000; }

// A module that refuses to initialise: the host must unload it without the unload message.
#include "arx/arx.h"

extern "C" AcRx::AppRetCode acrxEntryPoint(AcRx::AppMsgCode msg, void*) {
    acutPrintf(ACRX_T("message %d;"), static_cast<int>(msg));
    return msg == AcRx::kInitAppMsg ? AcRx::kRetError : AcRx::kRetOK;
}

extern "C" int acrxGetApiVersion() { return kAcrxApiVersion; }

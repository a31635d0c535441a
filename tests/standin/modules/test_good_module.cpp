// A well-formed module that reports on the command line what happens to it.
#include "arx/arx.h"

__attribute__((constructor)) static void processAttach() { acutPrintf(ACRX_T("attach;")); }

__attribute__((destructor)) static void processDetach() { acutPrintf(ACRX_T("detach;")); }

extern "C" AcRx::AppRetCode acrxEntryPoint(AcRx::AppMsgCode msg, void*) {
    acutPrintf(ACRX_T("message %d;"), static_cast<int>(msg));
    return AcRx::kRetOK;
}

extern "C" int acrxGetApiVersion() { return kAcrxApiVersion; }

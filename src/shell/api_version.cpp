// The API version export that the host's SDK supplies to every module: the module was built
// for release 18.
#include "host/host.h"

extern "C" int acrxGetApiVersion() { return kAcrxApiVersion; }

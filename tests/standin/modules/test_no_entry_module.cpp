// A module that forgot to export its entry point.
#include "arx/arx.h"

extern "C" int acrxGetApiVersion() { return kAcrxApiVersion; }

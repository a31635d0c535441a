// Builds with the module's include paths: the host's declarations are all a module needs.
#include "host/host.h"

int acrxGetApiVersionForCheck() { return kAcrxApiVersion; }

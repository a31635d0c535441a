// The module's one door to the host: every host declaration that the module uses comes in
// through this header, and only src/host/ knows where the declarations live and how the
// platform loads a module.
//
// The host's declarations keep default visibility although the module is built with hidden
// visibility: they name things the host defines, and the two exports the host declares
// (acrxEntryPoint, acrxGetApiVersion) must stay visible where the module defines them.
#pragma once

#pragma GCC visibility push(default)
#include "arx/arx.h"
#pragma GCC visibility pop

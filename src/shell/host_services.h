// Finds the host's services in the system registry: the command stack under
// "ACAD_REGISTERED_COMMANDS" and the dynamic linker under "DynamicLinker". Each call looks the
// object up afresh. A registry without the entry, or with an object of another class there,
// gives null, and the caller skips the step that needed the service.
#pragma once

#include "host/host.h"

namespace tvr {

// The class of the command stack is found by name in the registry's class dictionary on first
// use and kept for the rest of the module's life once found.
AcEdCommandStack* findCommandStack();
AcRxDynamicLinker* findDynamicLinker();

}  // namespace tvr

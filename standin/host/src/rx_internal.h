// The stand-in's process-wide runtime objects, shared by its source files.
#pragma once

#include "arx/ed.h"
#include "arx/rx.h"

namespace standin {

// Every runtime class description by name; the system registry's "ClassDictionary".
AcRxDictionary& classDictionary();
// The host's one command stack and one dynamic linker, whatever the registry holds now.
AcEdCommandStack& standardCommandStack();
AcRxDynamicLinker& standardDynamicLinker();

// True when the current session's or the process's fault switches ask clones to fail.
bool clonesFail();

}  // namespace standin

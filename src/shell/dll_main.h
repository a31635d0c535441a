// The module's DLL notification handler, as Windows calls it. Process attach initialises the
// module's MFC extension record (when not yet done) and the host's UI library; process detach
// terminates the record when attach initialised it. Thread attach and detach do nothing.
// Returns TRUE for every notification, so loading never fails on the module's side.
#pragma once

#include "host/host.h"

// noexcept: Windows calls it through a plain C entry, and nothing may unwind into the loader.
extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) noexcept;

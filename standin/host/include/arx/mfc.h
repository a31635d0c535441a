// MFC's support for extension modules, as far as a host module uses it.
#pragma once

#include "arx/platform.h"

struct AFX_EXTENSION_MODULE {
    BOOL bInitialized = FALSE;
    HINSTANCE hModule = nullptr;
};

// Nonzero on success; the stand-in fails it when a test asks it to.
BOOL AfxInitExtensionModule(AFX_EXTENSION_MODULE& state, HINSTANCE module);
void AfxTermExtensionModule(AFX_EXTENSION_MODULE& state, BOOL all = FALSE);

// Puts the extension module on MFC's chain of modules. The chain owns it: the module that
// made it never deletes it, and AfxTermExtensionModule deletes those made for its record.
class CDynLinkLibrary {
  public:
    CDynLinkLibrary(AFX_EXTENSION_MODULE& state, BOOL system = FALSE);
    virtual ~CDynLinkLibrary();
    CDynLinkLibrary(const CDynLinkLibrary&) = delete;
    CDynLinkLibrary& operator=(const CDynLinkLibrary&) = delete;
};

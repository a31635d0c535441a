// MFC's extension-module calls and the host's UI library start-up: counted, and failed on
// request.
#include "arx/mfc.h"

#include "arx/ed.h"
#include "standin/session.h"

// Keeps the caller's extension-module state in step with the counted calls: a failing start is
// counted too but returns FALSE before touching the state, a session is optional for that check,
// and termination clears bInitialized while hModule stays as it was.
BOOL AfxInitExtensionModule(AFX_EXTENSION_MODULE& state, HINSTANCE module) {
    ++standin::startupCalls().initExtensionModule;
    standin::Session* session = standin::Session::current();
    if (standin::processFaults().failExtensionModuleInit ||
        (session != nullptr && session->faults().failExtensionModuleInit)) {
        return FALSE;
    }
    state.bInitialized = TRUE;
    state.hModule = module;
    return TRUE;
}

void AfxTermExtensionModule(AFX_EXTENSION_MODULE& state, BOOL) {
    ++standin::startupCalls().termExtensionModule;
    state.bInitialized = FALSE;
}

CDynLinkLibrary::CDynLinkLibrary(AFX_EXTENSION_MODULE&, BOOL) {
    ++standin::startupCalls().dynLinkLibraries;
}

CDynLinkLibrary::~CDynLinkLibrary() = default;

void InitAcUiDLL() { ++standin::startupCalls().initAcUi; }

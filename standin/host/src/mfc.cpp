// MFC's extension-module calls and the host's UI library start-up: counted, and failed on
// request. As in MFC, the chain of library objects owns them: terminating an extension module
// deletes the library objects made for its record.
#include "arx/mfc.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "arx/ed.h"
#include "standin/session.h"

namespace {

std::vector<std::pair<CDynLinkLibrary*, const AFX_EXTENSION_MODULE*>>& libraryChain() {
    static std::vector<std::pair<CDynLinkLibrary*, const AFX_EXTENSION_MODULE*>> chain;
    return chain;
}

}  // namespace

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

void AfxTermExtensionModule(AFX_EXTENSION_MODULE& state, BOOL all) {
    ++standin::startupCalls().termExtensionModule;
    state.bInitialized = FALSE;
    std::vector<CDynLinkLibrary*> doomed;
    for (const auto& [library, record] : libraryChain()) {
        if (all != FALSE || record == &state) doomed.push_back(library);
    }
    // Each destructor takes its library off the chain.
    for (CDynLinkLibrary* library : doomed) delete library;
}

CDynLinkLibrary::CDynLinkLibrary(AFX_EXTENSION_MODULE& state, BOOL) {
    ++standin::startupCalls().dynLinkLibraries;
    libraryChain().emplace_back(this, &state);
}

CDynLinkLibrary::~CDynLinkLibrary() {
    auto& chain = libraryChain();
    std::erase_if(chain, [this](const auto& link) { return link.first == this; });
}

void InitAcUiDLL() { ++standin::startupCalls().initAcUi; }

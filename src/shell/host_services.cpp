#include "shell/host_services.h"

namespace tvr {
namespace {

AcRxObject* registryEntry(const ACHAR* key) {
    AcRxDictionary* registry = acrxSysRegistry();
    return registry != nullptr ? registry->at(key) : nullptr;
}

AcRxClass* commandStackClass() {
    static AcRxClass* found = nullptr;
    if (found == nullptr) {
        auto* classes = AcRxDictionary::cast(registryEntry(ACRX_CLASS_DICTIONARY));
        if (classes != nullptr) found = AcRxClass::cast(classes->at(ACRX_T("AcEdCommandStack")));
    }
    return found;
}

}  // namespace

AcEdCommandStack* findCommandStack() {
    AcRxObject* object = registryEntry(ACRX_COMMAND_DOCK);
    AcRxClass* cls = commandStackClass();
    if (object == nullptr || cls == nullptr || !object->isKindOf(cls)) return nullptr;
    // The class test by name is the check: AcEdCommandStack::cast would import the host's own
    // description of the class, which the host need not offer to modules.
    return static_cast<AcEdCommandStack*>(object);
}

AcRxDynamicLinker* findDynamicLinker() {
    return AcRxDynamicLinker::cast(registryEntry(ACRX_DYNAMIC_LINKER));
}

}  // namespace tvr

// The system registry and the dynamic linker.
#include "arx/db.h"
#include "arx/ed.h"
#include "arx/rx.h"
#include "rx_internal.h"
#include "standin/inspect.h"

namespace standin {
namespace {

// Enters every class of the host in the class dictionary up front, so that a module that
// looks a class up by name finds it before anything has used the class.
void registerHostClasses() {
    AcRxObject::desc();
    AcRxClass::desc();
    AcRxDictionary::desc();
    AcRxDynamicLinker::desc();
    AcEdCommandStack::desc();
    AcEdJig::desc();
    AcDbObject::desc();
    AcDbEntity::desc();
    AcDbText::desc();
    AcDbMText::desc();
}

AcRxDictionary& registry() {
    // Never destroyed, like everything it refers to: a module may still unregister while the
    // process ends.
    static AcRxDictionary* const dictionary = [] {
        registerHostClasses();
        return new AcRxDictionary;
    }();
    return *dictionary;
}

}  // namespace

AcEdCommandStack& standardCommandStack() {
    static AcEdCommandStack* const stack = new AcEdCommandStack;
    return *stack;
}

AcRxDynamicLinker& standardDynamicLinker() {
    static AcRxDynamicLinker* const linker = new AcRxDynamicLinker;
    return *linker;
}

void resetSysRegistry() {
    AcRxDictionary& dictionary = registry();
    dictionary.atPut(ACRX_COMMAND_DOCK, &standardCommandStack());
    dictionary.atPut(ACRX_DYNAMIC_LINKER, &standardDynamicLinker());
    dictionary.atPut(ACRX_CLASS_DICTIONARY, &classDictionary());
}

}  // namespace standin

AcRxDictionary* acrxSysRegistry() {
    static const bool filled = [] {
        standin::resetSysRegistry();
        return true;
    }();
    (void)filled;
    return &standin::registry();
}

ACRX_DEFINE_MEMBERS(AcRxDynamicLinker, AcRxObject)

bool AcRxDynamicLinker::unlockApplication(void* appId) const {
    requests_.push_back({Request::Kind::Unlock, appId});
    return true;
}

bool AcRxDynamicLinker::registerAppMDIAware(void* appId) const {
    requests_.push_back({Request::Kind::MdiAware, appId});
    return true;
}

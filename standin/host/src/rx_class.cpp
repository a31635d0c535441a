// Runtime classes: the root object, class descriptions and the class dictionary.
#include "arx/rx.h"
#include "rx_internal.h"
#include "standin/inspect.h"

namespace standin {

// The function-local static is built on first use, so a class registered from another file's
// static initialiser still finds a dictionary ready.
AcRxDictionary& classDictionary() {
    // Never destroyed: class descriptions must outlive every static that may still ask for
    // them while the process ends.
    static AcRxDictionary* const dictionary = new AcRxDictionary;
    return *dictionary;
}

}  // namespace standin

AcRxObject::~AcRxObject() = default;

// Registers the description once, on the first call. The null parent makes this class the root,
// where the walk in isDerivedFrom ends.
AcRxClass* AcRxObject::desc() {
    static AcRxClass* const cls = StandinAccess::registerClass(ACRX_T("AcRxObject"), nullptr);
    return cls;
}

AcRxObject* AcRxObject::cast(const AcRxObject* object) { return const_cast<AcRxObject*>(object); }

AcRxClass* AcRxObject::isA() const { return AcRxObject::desc(); }

AcRxObject* AcRxObject::clone() const { return nullptr; }

Acad::ErrorStatus AcRxObject::copyFrom(const AcRxObject*) { return Acad::eNotApplicable; }

bool AcRxObject::isEqualTo(const AcRxObject* other) const { return other == this; }

AcRx::Ordering AcRxObject::comparedTo(const AcRxObject*) const { return AcRx::kNotOrderable; }

bool AcRxObject::isKindOf(const AcRxClass* cls) const {
    return cls != nullptr && isA()->isDerivedFrom(cls);
}

ACRX_DEFINE_MEMBERS(AcRxClass, AcRxObject)

AcRxClass::AcRxClass(const ACHAR* name, AcRxClass* parent) : name_(name), parent_(parent) {}

// Climbs the parent links from this class and compares addresses, not names. A class counts as
// derived from itself; a null cls gives false, since the loop stops before c could equal it.
bool AcRxClass::isDerivedFrom(const AcRxClass* cls) const {
    for (const AcRxClass* c = this; c != nullptr; c = c->parent_) {
        if (c == cls) return true;
    }
    return false;
}

AcRxClass* StandinAccess::registerClass(const ACHAR* name, AcRxClass* parent) {
    // Lives as long as the class dictionary that holds it: for the whole process.
    auto* cls = new AcRxClass(name, parent);
    standin::classDictionary().atPut(name, cls);
    return cls;
}

ACRX_DEFINE_MEMBERS(AcRxDictionary, AcRxObject)

AcRxDictionary::~AcRxDictionary() = default;

// Null means a null key, an unknown key or a stored null pointer; the result alone does not tell
// which.
AcRxObject* AcRxDictionary::at(const ACHAR* key) const {
    if (key == nullptr) return nullptr;
    auto found = entries_.find(key);
    return found == entries_.end() ? nullptr : found->second;
}

AcRxObject* AcRxDictionary::atPut(const ACHAR* key, AcRxObject* object) {
    if (key == nullptr) return nullptr;
    // For a new key operator[] first inserts a null pointer, so previous comes out null. The
    // entries are plain pointers: replacing one does not delete the old object, which goes back to
    // the caller.
    AcRxObject*& slot = entries_[key];
    AcRxObject* previous = slot;
    slot = object;
    return previous;
}

AcRxObject* AcRxDictionary::remove(const ACHAR* key) {
    if (key == nullptr) return nullptr;
    auto found = entries_.find(key);
    if (found == entries_.end()) return nullptr;
    // Read before the erase, which invalidates the iterator.
    AcRxObject* object = found->second;
    entries_.erase(found);
    return object;
}

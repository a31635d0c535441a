// Runtime classes: the root object, class descriptions and the class dictionary.
#include "arx/rx.h"
#include "rx_internal.h"

namespace standin {

AcRxDictionary& classDictionary() {
    // Never destroyed: class descriptions must outlive every static that may still ask for
    // them while the process ends.
    static AcRxDictionary* const dictionary = new AcRxDictionary;
    return *dictionary;
}

}  // namespace standin

AcRxObject::~AcRxObject() = default;

AcRxClass* AcRxObject::desc() {
    static AcRxClass* const cls = AcRxClass::registerClass(u"AcRxObject", nullptr);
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

AcRxClass::AcRxClass(std::u16string name, AcRxClass* parent)
    : name_(std::move(name)), parent_(parent) {}

bool AcRxClass::isDerivedFrom(const AcRxClass* cls) const {
    for (const AcRxClass* c = this; c != nullptr; c = c->parent_) {
        if (c == cls) return true;
    }
    return false;
}

AcRxClass* AcRxClass::registerClass(const ACHAR* name, AcRxClass* parent) {
    auto cls = std::unique_ptr<AcRxClass>(new AcRxClass(name, parent));
    AcRxClass* result = cls.get();
    standin::classDictionary().atPut(name, std::unique_ptr<AcRxObject>(std::move(cls)));
    return result;
}

ACRX_DEFINE_MEMBERS(AcRxDictionary, AcRxObject)

AcRxDictionary::~AcRxDictionary() = default;

AcRxObject* AcRxDictionary::at(const ACHAR* key) const {
    if (key == nullptr) return nullptr;
    auto found = entries_.find(key);
    return found == entries_.end() ? nullptr : found->second;
}

AcRxObject* AcRxDictionary::atPut(const ACHAR* key, AcRxObject* object) {
    if (key == nullptr) return nullptr;
    AcRxObject*& slot = entries_[key];
    AcRxObject* previous = slot;
    slot = object;
    return previous;
}

void AcRxDictionary::atPut(const ACHAR* key, std::unique_ptr<AcRxObject> object) {
    if (key == nullptr) return;
    atPut(key, object.get());
    owned_.push_back(std::move(object));
}

AcRxObject* AcRxDictionary::remove(const ACHAR* key) {
    if (key == nullptr) return nullptr;
    auto found = entries_.find(key);
    if (found == entries_.end()) return nullptr;
    AcRxObject* object = found->second;
    entries_.erase(found);
    return object;
}

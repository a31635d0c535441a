// The runtime-class layer: class descriptions, the root object class with its class tests,
// the system registry, the dynamic linker and the module message codes.
//
// Class tests accept subclasses: x->isKindOf(AcDbText::desc()) is true for an AcDbText and for
// anything derived from it; T::cast(x) gives x as a T* when x is a T or derives from it, else
// null (and null for a null x).
#pragma once

#include <map>
#include <string>
#include <vector>

#include "arx/platform.h"

class AcRxClass;

// Declares the class-description members of a runtime class; the host defines them for its
// classes. The description of a class is created on first use.
#define ACRX_DECLARE_MEMBERS(CLASS)               \
    static AcRxClass* desc();                     \
    static CLASS* cast(const AcRxObject* object); \
    AcRxClass* isA() const override

#define ACRX_DECLARE_ROOT_MEMBERS(CLASS)          \
    static AcRxClass* desc();                     \
    static CLASS* cast(const AcRxObject* object); \
    virtual AcRxClass* isA() const

namespace AcRx {
// Messages that the host sends to a module's acrxEntryPoint.
enum AppMsgCode : int {
    kNullMsg = 0,
    kInitAppMsg = 1,
    kUnloadAppMsg = 2,
    kLoadDwgMsg = 3,
    kUnloadDwgMsg = 4,
    kInvkSubrMsg = 5,
    kCfgMsg = 6,
    kEndMsg = 7,
    kQuitMsg = 8,
    kSaveMsg = 9,
    kDependencyMsg = 10,
    kNoDependencyMsg = 11,
    kOleUnloadAppMsg = 12,
    kPreQuitMsg = 13,
    kInitDialogMsg = 14,
    kEndDialogMsg = 15,
    kSuspendMsg = 16,
};
enum AppRetCode : int { kRetOK = 0, kRetError = 3 };
enum Ordering : int { kLessThan = -1, kEqual = 0, kGreaterThan = 1, kNotOrderable = 2 };
}  // namespace AcRx

// The API version word of release 18; a module reports it through acrxGetApiVersion and the
// host refuses a module that reports another.
constexpr int kAcrxApiVersion = 0x120000;

// The root of every runtime class. Virtual operations in this order: destructor, isA, clone,
// copyFrom, isEqualTo, comparedTo.
class AcRxObject {
  public:
    virtual ~AcRxObject();
    ACRX_DECLARE_ROOT_MEMBERS(AcRxObject);
    // A new object of the same class with the same content, owned by the caller; null when
    // the class cannot be copied.
    virtual AcRxObject* clone() const;
    virtual Acad::ErrorStatus copyFrom(const AcRxObject* other);
    virtual bool isEqualTo(const AcRxObject* other) const;
    virtual AcRx::Ordering comparedTo(const AcRxObject* other) const;

    bool isKindOf(const AcRxClass* cls) const;
};

// A runtime class description. Descriptions live for the whole process.
class AcRxClass : public AcRxObject {
  public:
    ACRX_DECLARE_MEMBERS(AcRxClass);
    const ACHAR* name() const { return name_.c_str(); }
    AcRxClass* myParent() const { return parent_; }
    // True when this class is cls or derives from it.
    bool isDerivedFrom(const AcRxClass* cls) const;

  private:
    friend struct StandinAccess;
    AcRxClass(const ACHAR* name, AcRxClass* parent);
    std::basic_string<ACHAR> name_;
    AcRxClass* parent_;
};

// A dictionary of objects by text key. It does not own what it holds.
class AcRxDictionary : public AcRxObject {
  public:
    ACRX_DECLARE_MEMBERS(AcRxDictionary);
    ~AcRxDictionary() override;
    // The object under key, or null.
    AcRxObject* at(const ACHAR* key) const;
    // Enters object under key, replacing what was there; returns the previous object.
    AcRxObject* atPut(const ACHAR* key, AcRxObject* object);
    // Removes the entry; returns the object it held, or null.
    AcRxObject* remove(const ACHAR* key);
    std::size_t numEntries() const { return entries_.size(); }

  private:
    std::map<std::basic_string<ACHAR>, AcRxObject*> entries_;
};

// Keys of the system registry.
#define ACRX_COMMAND_DOCK ACRX_T("ACAD_REGISTERED_COMMANDS")
#define ACRX_DYNAMIC_LINKER ACRX_T("DynamicLinker")
#define ACRX_CLASS_DICTIONARY ACRX_T("ClassDictionary")

// The system registry: holds the command stack under "ACAD_REGISTERED_COMMANDS", the dynamic
// linker under "DynamicLinker" and the class dictionary under "ClassDictionary".
AcRxDictionary* acrxSysRegistry();

// The host's module loader.
class AcRxDynamicLinker : public AcRxObject {
  public:
    ACRX_DECLARE_MEMBERS(AcRxDynamicLinker);
    virtual bool unlockApplication(void* appId) const;
    virtual bool registerAppMDIAware(void* appId) const;

  private:
    friend struct StandinAccess;
    struct Request {
        enum class Kind { Unlock, MdiAware };
        Kind kind;
        void* appId;
    };
    mutable std::vector<Request> requests_;
};

// Exported by every module.
extern "C" AcRx::AppRetCode acrxEntryPoint(AcRx::AppMsgCode msg, void* appId);
extern "C" int acrxGetApiVersion();

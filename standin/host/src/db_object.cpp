// Ids, handles, and the object and entity classes.
#include <cmath>
#include <unordered_set>

#include "arx/ads.h"
#include "arx/db.h"
#include "db_stub.h"
#include "rx_internal.h"
#include "standin/database.h"
#include "standin/inspect.h"
#include "standin/session.h"

const AcDbObjectId AcDbObjectId::kNull;

AcDbHandle AcDbObjectId::handle() const { return stub_ == nullptr ? AcDbHandle() : stub_->handle; }

AcDbDatabase* AcDbObjectId::database() const {
    return stub_ == nullptr ? nullptr : stub_->database;
}

bool AcDbObjectId::isErased() const { return stub_ != nullptr && stub_->erased; }

ACRX_DEFINE_MEMBERS(AcDbObject, AcRxObject)

AcDbObject::~AcDbObject() = default;

// Leaves the id behind: a copy belongs to no database until it is added to one.
AcDbObject::AcDbObject(const AcDbObject&) : AcRxObject() {}

// An object outside a database deletes itself here, so it must come from new and the pointer is
// dead afterwards. One inside a database stays with its slot and only gives up one open.
Acad::ErrorStatus AcDbObject::close() {
    if (id_.isNull()) {
        delete this;
        return Acad::eOk;
    }
    AcDbStub* stub = StandinAccess::stubOf(id_);
    if (stub->openCount == 0) return Acad::eNotApplicable;
    stub->database->standinClosed(stub);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbObject::erase(Adesk::Boolean erasing) {
    if (id_.isNull()) return Acad::eNotApplicable;
    // Only a real change is accepted: erasing twice gives eWasErased, and restoring an entity that
    // is not erased gives eNotApplicable.
    if (erasing && id_.isErased()) return Acad::eWasErased;
    if (!erasing && !id_.isErased()) return Acad::eNotApplicable;
    AcDbStub* stub = StandinAccess::stubOf(id_);
    stub->database->standinErase(stub, erasing);
    return Acad::eOk;
}

ACRX_DEFINE_MEMBERS(AcDbEntity, AcDbObject)

namespace {

// Looks names up by view, so that finding a name already in the table copies nothing.
struct NameHash {
    using is_transparent = void;
    // A view hashes like a string with the same characters, which lets find() match stored
    // strings.
    std::size_t operator()(std::u16string_view name) const {
        return std::hash<std::u16string_view>()(name);
    }
};

}  // namespace

// Names live as long as the process; the table only grows, and its nodes never move.
const std::u16string* StandinAccess::intern(std::u16string_view name) {
    // Equal names share one string, so the returned pointer is the same for each request of a
    // name.
    static std::unordered_set<std::u16string, NameHash, std::equal_to<>> names;
    auto found = names.find(name);
    if (found == names.end()) found = names.emplace(name).first;
    return &*found;
}

AcDbEntity::AcDbEntity() {
    // Static, so the table is searched for these defaults once and not for every entity.
    static const std::u16string* const kNoType = StandinAccess::intern(u"");
    static const std::u16string* const kLayerZero = StandinAccess::intern(u"0");
    dxfName_ = kNoType;
    layer_ = kLayerZero;
}

std::unique_ptr<AcDbEntity> StandinAccess::makeEntity(std::u16string_view dxfName) {
    std::unique_ptr<AcDbEntity> entity(new AcDbEntity);
    setDxfName(*entity, dxfName);
    return entity;
}

std::unique_ptr<AcDbEntity> standin::makeEntity(std::u16string_view dxfName) {
    return StandinAccess::makeEntity(dxfName);
}

// A copy remembers the handle of the database entity it stems from. Cloning entity 0x2A records
// 0x2A, and cloning that clone before it is added passes 0x2A on.
AcDbEntity::AcDbEntity(const AcDbEntity& other)
    : AcDbObject(other),
      dxfName_(other.dxfName_),
      layer_(other.layer_),
      colorIndex_(other.colorIndex_),
      inModelSpace_(other.inModelSpace_),
      cloneSource_(other.objectId().isNull() ? other.cloneSource_ : other.objectId().handle()) {}

namespace standin {

// Either switch is enough: the process-wide one works without a session, the other only while a
// session is current.
bool clonesFail() {
    Session* session = Session::current();
    return processFaults().failClone || (session != nullptr && session->faults().failClone);
}

}  // namespace standin

// The caller owns the result. Derived classes need their own override, or their clones would be
// plain AcDbEntity objects.
AcRxObject* AcDbEntity::clone() const {
    if (standin::clonesFail()) return nullptr;
    return new AcDbEntity(*this);
}

Acad::ErrorStatus acdbOpenAcDbEntity(AcDbEntity*& entity, AcDbObjectId id, AcDb::OpenMode mode,
                                     bool openErased) {
    entity = nullptr;
    // Has to precede the next line, since a null id has no database to call.
    if (id.isNull()) return Acad::eNullObjectId;
    return id.database()->openEntity(entity, id, mode, openErased);
}

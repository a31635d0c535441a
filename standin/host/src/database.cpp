#include "standin/database.h"

#include <algorithm>
#include <cassert>

#include "db_stub.h"
#include "standin/inspect.h"

AcDbDatabase::AcDbDatabase() = default;

AcDbDatabase::~AcDbDatabase() = default;

AcDbObjectId AcDbDatabase::addEntity(std::unique_ptr<AcDbEntity>&& entity, AcDbHandle handle) {
    if (entity == nullptr) return {};
    // An entity in a drawing is owned there; no caller can hold it in a unique_ptr.
    assert(entity->objectId().isNull());
    if (handle.isNull()) {
        if (!hasHandleLeft()) return {};
        handle = handseed_;
    } else if (byHandle_.count(handle.value()) != 0) {
        return {};
    }
    auto stub = std::make_unique<AcDbStub>();
    stub->database = this;
    stub->handle = handle;
    stub->entity = std::move(entity);
    const AcDbObjectId id = StandinAccess::makeId(stub.get());
    StandinAccess::setObjectId(*stub->entity, id);
    byHandle_[handle.value()] = stub.get();
    stubs_.push_back(std::move(stub));
    if (handle.value() >= handseed_.value()) handseed_ = AcDbHandle(seedPast(handle.value()));
    return id;
}

AcDbObjectId AcDbDatabase::appendToModelSpace(AcDbEntity* entity) {
    if (entity == nullptr || !entity->objectId().isNull() || !hasHandleLeft()) return {};
    standin::setInModelSpace(*entity, true);
    return addEntity(std::unique_ptr<AcDbEntity>(entity));
}

AcDbObjectId AcDbDatabase::idOf(AcDbHandle handle) const {
    auto found = byHandle_.find(handle.value());
    return found == byHandle_.end() ? AcDbObjectId() : StandinAccess::makeId(found->second);
}

std::vector<AcDbObjectId> AcDbDatabase::entityIds() const {
    std::vector<AcDbObjectId> ids;
    ids.reserve(stubs_.size());
    for (const auto& stub : stubs_) ids.push_back(StandinAccess::makeId(stub.get()));
    return ids;
}

const AcDbEntity* AcDbDatabase::peek(AcDbObjectId id) const {
    if (id.isNull() || id.database() != this) return nullptr;
    return StandinAccess::stubOf(id)->entity.get();
}

Acad::ErrorStatus AcDbDatabase::openEntity(AcDbEntity*& entity, AcDbObjectId id, AcDb::OpenMode,
                                           bool openErased) {
    entity = nullptr;
    if (id.isNull()) return Acad::eNullObjectId;
    if (id.database() != this) return Acad::eUnknownHandle;
    AcDbStub* stub = StandinAccess::stubOf(id);
    if (stub->erased && !openErased) return Acad::eWasErased;
    ++stub->openCount;
    entity = stub->entity.get();
    return Acad::eOk;
}

int AcDbDatabase::openCount() const {
    int count = 0;
    for (const auto& stub : stubs_) count += stub->openCount;
    return count;
}

void AcDbDatabase::setHandseed(AcDbHandle seed) {
    Adesk::UInt64 next = std::max<Adesk::UInt64>(seed.value(), 1);
    if (!byHandle_.empty()) next = std::max(next, seedPast(byHandle_.rbegin()->first));
    handseed_ = AcDbHandle(next);
}

void AcDbDatabase::standinClosed(AcDbStub* stub) {
    if (stub->openCount > 0) --stub->openCount;
}

void AcDbDatabase::standinErase(AcDbStub* stub) { stub->erased = true; }

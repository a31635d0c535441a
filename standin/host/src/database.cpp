#include "standin/database.h"

#include <algorithm>

#include "db_stub.h"

AcDbDatabase::AcDbDatabase() = default;

AcDbDatabase::~AcDbDatabase() = default;

AcDbObjectId AcDbDatabase::addEntity(std::unique_ptr<AcDbEntity> entity, AcDbHandle handle) {
    if (entity == nullptr) return {};
    if (!entity->objectId().isNull()) {
        // Owned by its drawing: destroying it here would free it twice.
        (void)entity.release();
        return {};
    }
    if (handle.isNull()) {
        handle = handseed_;
    } else if (byHandle_.count(handle.value()) != 0) {
        return {};
    }
    auto stub = std::make_unique<AcDbStub>();
    stub->database = this;
    stub->handle = handle;
    stub->entity = std::move(entity);
    AcDbObjectId id(stub.get());
    stub->entity->standinSetObjectId(id);
    byHandle_[handle.value()] = stub.get();
    stubs_.push_back(std::move(stub));
    if (handle.value() >= handseed_.value()) handseed_ = AcDbHandle(handle.value() + 1);
    return id;
}

AcDbObjectId AcDbDatabase::appendToModelSpace(AcDbEntity* entity) {
    if (entity == nullptr || !entity->objectId().isNull()) return {};
    entity->standinSetInModelSpace(true);
    return addEntity(std::unique_ptr<AcDbEntity>(entity));
}

AcDbObjectId AcDbDatabase::idOf(AcDbHandle handle) const {
    auto found = byHandle_.find(handle.value());
    return found == byHandle_.end() ? AcDbObjectId() : AcDbObjectId(found->second);
}

std::vector<AcDbObjectId> AcDbDatabase::entityIds() const {
    std::vector<AcDbObjectId> ids;
    ids.reserve(stubs_.size());
    for (const auto& stub : stubs_) ids.emplace_back(stub.get());
    return ids;
}

const AcDbEntity* AcDbDatabase::peek(AcDbObjectId id) const {
    if (id.isNull() || id.database() != this) return nullptr;
    return id.stub()->entity.get();
}

Acad::ErrorStatus AcDbDatabase::openEntity(AcDbEntity*& entity, AcDbObjectId id, AcDb::OpenMode,
                                           bool openErased) {
    entity = nullptr;
    if (id.isNull()) return Acad::eNullObjectId;
    if (id.database() != this) return Acad::eUnknownHandle;
    AcDbStub* stub = id.stub();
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
    if (!byHandle_.empty()) next = std::max(next, byHandle_.rbegin()->first + 1);
    handseed_ = AcDbHandle(next);
}

void AcDbDatabase::standinClosed(AcDbStub* stub) {
    if (stub->openCount > 0) --stub->openCount;
}

void AcDbDatabase::standinErase(AcDbStub* stub) { stub->erased = true; }

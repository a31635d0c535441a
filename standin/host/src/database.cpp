/*
 * Keeps a drawing's entities in slots that ids point at and that are also found by handle. A slot
 * is filled at once by addEntity, or gets only a class and a key from addDeferredEntity; both take
 * their slot from addSlot, which also moves the handle seed on. Opening or peeking builds a
 * deferred entity on first need and keeps it, while peekPassing lets what it built go again. The
 * builder must therefore be set before a deferred entity is first reached. Slots are never
 * removed: erasing sets a flag, and opens are counted per slot until closed.
 */
#include "standin/database.h"

#include <algorithm>
#include <cassert>
#include <deque>

#include "db_stub.h"
#include "handle_index.h"
#include "standin/inspect.h"

// A deque keeps every slot where it is as slots are added, so ids can point at them.
struct AcDbDatabase::Slots {
    std::deque<AcDbStub> inOrder;
    HandleIndex byHandle;
    // Never goes down, because slots stay; setHandseed reads it instead of searching all slots.
    Adesk::UInt64 largestHandle = 0;
};

AcDbDatabase::AcDbDatabase() : slots_(std::make_unique<Slots>()) {}

AcDbDatabase::~AcDbDatabase() = default;

// A null handle asks for the next one from the seed. Returns null, with the database unchanged,
// when no handle is left or the index does not accept the given one.
AcDbStub* AcDbDatabase::addSlot(AcDbHandle handle) {
    if (handle.isNull()) {
        if (!hasHandleLeft()) return nullptr;
        handle = handseed_;
    }
    AcDbStub& stub = slots_->inOrder.emplace_back();
    // Set before the insert, because the index receives nothing but the stub.
    stub.handle = handle;
    if (!slots_->byHandle.insert(&stub)) {
        // Takes the new slot back, or entityCount() would include one that no handle leads to.
        slots_->inOrder.pop_back();
        return nullptr;
    }
    slots_->largestHandle = std::max(slots_->largestHandle, handle.value());
    stub.database = this;
    // With the seed at 0x10, an explicit handle 0x20 moves it on, while 0x5 leaves it alone. The
    // seed thus stays ahead of the handles in use.
    if (handle.value() >= handseed_.value()) handseed_ = AcDbHandle(seedPast(handle.value()));
    return &stub;
}

// The entity is moved from only once a slot exists, so after a failure the caller still owns it.
AcDbObjectId AcDbDatabase::addEntity(std::unique_ptr<AcDbEntity>&& entity, AcDbHandle handle) {
    if (entity == nullptr) return {};
    // An entity in a drawing is owned there; no caller can hold it in a unique_ptr.
    assert(entity->objectId().isNull());
    AcDbStub* stub = addSlot(handle);
    if (stub == nullptr) return {};
    // Read before the move on the next line leaves the pointer null.
    stub->kind = entity->isA();
    stub->entity = std::move(entity);
    const AcDbObjectId id = StandinAccess::makeId(stub);
    StandinAccess::setObjectId(*stub->entity, id);
    return id;
}

AcDbObjectId AcDbDatabase::addDeferredEntity(AcRxClass* kind, std::size_t key, AcDbHandle handle) {
    AcDbStub* stub = addSlot(handle);
    if (stub == nullptr) return {};
    stub->kind = kind;
    stub->key = key;
    return StandinAccess::makeId(stub);
}

AcDbObjectId AcDbDatabase::appendToModelSpace(AcDbEntity* entity) {
    // The handle check has to come first: once the raw pointer is wrapped below, a failing
    // addEntity would delete an entity that the caller still owns.
    if (entity == nullptr || !entity->objectId().isNull() || !hasHandleLeft()) return {};
    standin::setInModelSpace(*entity, true);
    return addEntity(std::unique_ptr<AcDbEntity>(entity));
}

AcDbObjectId AcDbDatabase::idOf(AcDbHandle handle) const {
    AcDbStub* stub = slots_->byHandle.find(handle.value());
    return stub == nullptr ? AcDbObjectId() : StandinAccess::makeId(stub);
}

std::vector<AcDbObjectId> AcDbDatabase::entityIds() const {
    std::vector<AcDbObjectId> ids;
    ids.reserve(slots_->inOrder.size());
    for (AcDbStub& stub : slots_->inOrder) ids.push_back(StandinAccess::makeId(&stub));
    return ids;
}

std::size_t AcDbDatabase::entityCount() const { return slots_->inOrder.size(); }

// The index must be below entityCount(); it is not checked. Erased entities keep their place.
AcDbObjectId AcDbDatabase::entityAt(std::size_t index) const {
    return StandinAccess::makeId(&slots_->inOrder[index]);
}

// Answers from the slot, without building a deferred entity.
AcRxClass* AcDbDatabase::classOf(AcDbObjectId id) const {
    if (id.isNull() || id.database() != this) return nullptr;
    return StandinAccess::stubOf(id)->kind;
}

// Also 0 for a slot that was given its entity directly, so 0 alone does not tell a foreign id.
std::size_t AcDbDatabase::keyOf(AcDbObjectId id) const {
    if (id.isNull() || id.database() != this) return 0;
    return StandinAccess::stubOf(id)->key;
}

AcDbEntity* AcDbDatabase::entityOf(AcDbStub& stub) const {
    if (stub.entity == nullptr) {
        assert(builder_ != nullptr);
        stub.entity = builder_->build(stub.key);
        // Nothing is stored on failure, so the next call asks the builder again.
        if (stub.entity == nullptr) return nullptr;
        assert(stub.entity->isA() == stub.kind);
        // Without its id the entity would look unowned, and close() would delete it while the slot
        // still holds it.
        StandinAccess::setObjectId(*stub.entity, StandinAccess::makeId(&stub));
    }
    return stub.entity.get();
}

const AcDbEntity* AcDbDatabase::peek(AcDbObjectId id) const {
    if (id.isNull() || id.database() != this) return nullptr;
    return entityOf(*StandinAccess::stubOf(id));
}

// Calls use exactly once, with null when there is nothing to show. An entity built here dies on
// return, so use must not keep the pointer.
void AcDbDatabase::peekPassing(AcDbObjectId id,
                               const std::function<void(const AcDbEntity*)>& use) const {
    if (id.isNull() || id.database() != this) return use(nullptr);
    AcDbStub& stub = *StandinAccess::stubOf(id);
    if (stub.entity != nullptr) return use(stub.entity.get());
    assert(builder_ != nullptr);
    std::unique_ptr<AcDbEntity> made = builder_->build(stub.key);
    if (made != nullptr) StandinAccess::setObjectId(*made, StandinAccess::makeId(&stub));
    use(made.get());
}

Acad::ErrorStatus AcDbDatabase::openEntity(AcDbEntity*& entity, AcDbObjectId id, AcDb::OpenMode,
                                           bool openErased) {
    entity = nullptr;
    if (id.isNull()) return Acad::eNullObjectId;
    if (id.database() != this) return Acad::eUnknownHandle;
    AcDbStub* stub = StandinAccess::stubOf(id);
    if (stub->erased && !openErased) return Acad::eWasErased;
    entity = entityOf(*stub);
    if (entity == nullptr) return Acad::eNotApplicable;
    // Counted only on success; a failed open needs no close.
    ++stub->openCount;
    return Acad::eOk;
}

int AcDbDatabase::openCount() const {
    int count = 0;
    for (const AcDbStub& stub : slots_->inOrder) count += stub.openCount;
    return count;
}

void AcDbDatabase::setHandseed(AcDbHandle seed) {
    // A seed of 0 becomes 1, as a null handle cannot be given out.
    Adesk::UInt64 next = std::max<Adesk::UInt64>(seed.value(), 1);
    if (!slots_->byHandle.empty()) next = std::max(next, seedPast(slots_->largestHandle));
    handseed_ = AcDbHandle(next);
}

void AcDbDatabase::standinClosed(AcDbStub* stub) {
    if (stub->openCount > 0) --stub->openCount;
}

// The entity stays in its slot, so it can still be opened with openErased and the erasure can be
// undone.
void AcDbDatabase::standinErase(AcDbStub* stub, bool erasing) { stub->erased = erasing; }

// The stand-in's drawing database: entities by id and handle, in drawing order, with open
// and close accounting. A drawing may keep some of its entities outside the database (a DXF
// file's entities other than labels stay bytes of the file); the database can still name the
// type of such an entity by its handle, through the describer that the drawing installs.
// A drawing may also add entities without building them (a file's labels, by the hundred
// thousand, of which a user looks at a few): the database holds their handle and class and
// has the drawing's builder make each one the first time it is peeked at or opened.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "arx/db.h"

// Owns its entities. Ids stay valid for the database's lifetime, erased entities included.
// Not copyable: ids point into it.
class AcDbDatabase {
  public:
    AcDbDatabase();
    ~AcDbDatabase();
    AcDbDatabase(const AcDbDatabase&) = delete;
    AcDbDatabase& operator=(const AcDbDatabase&) = delete;

    // Handles never wrap: the seed stays above every handle in use, so the largest handle
    // that can be handed out is one below the largest 64-bit value, which is kept for a seed
    // past it. A drawing whose seed has reached that value has no handle left to give.
    static constexpr Adesk::UInt64 kNoHandleLeft = ~Adesk::UInt64{0};
    // The seed past a used handle: the next one, or kNoHandleLeft past the largest.
    static constexpr Adesk::UInt64 seedPast(Adesk::UInt64 handle) {
        return handle >= kNoHandleLeft - 1 ? kNoHandleLeft : handle + 1;
    }

    // Adds an entity that is in no drawing yet (asserted) and takes it over. With a null
    // handle it gets the next handle from the seed; a given handle must be unused, and raises
    // the seed past it. Model space unless the entity says otherwise. The null id when the
    // entity is null, the handle is already used or no handle is left; the caller then keeps
    // its entity.
    AcDbObjectId addEntity(std::unique_ptr<AcDbEntity>&& entity, AcDbHandle handle = {});
    // Makes the entities that a drawing added deferred, from the key it gave each.
    class EntityBuilder {
      public:
        // The entity of that key, of the class it was added with; null when it can no longer
        // be made (what it was to be made from has changed), and it stays unbuilt.
        virtual std::unique_ptr<AcDbEntity> build(std::size_t key) const = 0;

      protected:
        ~EntityBuilder() = default;
    };
    // Installs the builder of deferred entities. It must outlive every question asked of the
    // database.
    void setEntityBuilder(const EntityBuilder* builder) { builder_ = builder; }
    // As addEntity, for an entity of class `kind` that the builder makes from `key` when it is
    // first peeked at or opened.
    AcDbObjectId addDeferredEntity(AcRxClass* kind, std::size_t key, AcDbHandle handle = {});

    // Adds an entity that the caller allocated with new and no longer owns (as the jig's
    // append() does); it goes to model space with a new handle. The null id, and nothing
    // taken over, for a null entity, one that is already in a drawing, or when no handle is
    // left (hasHandleLeft()).
    AcDbObjectId appendToModelSpace(AcDbEntity* entity);

    // The id for a handle, or the null id.
    AcDbObjectId idOf(AcDbHandle handle) const;

    // Names the entities that a drawing keeps outside the database.
    class OutsideEntities {
      public:
        // The DXF type ("LINE") of the drawing's entity with that handle, or the empty
        // string when the drawing has none outside the database.
        virtual std::string typeOf(AcDbHandle handle) const = 0;

      protected:
        ~OutsideEntities() = default;
    };
    // Installs the describer of the entities kept outside (null: there are none). It must
    // outlive every question asked of the database.
    void setOutsideEntities(const OutsideEntities* outside) { outside_ = outside; }
    // The DXF type of an entity that the drawing keeps outside the database, by its handle;
    // the empty string when there is none. Not held, such an entity can be neither opened nor
    // selected. Asked only to explain a handle that names no entity of the database: it may
    // take as long as reading the drawing's bytes once.
    std::string outsideEntityType(AcDbHandle handle) const {
        return outside_ == nullptr ? std::string() : outside_->typeOf(handle);
    }
    // Every entity's id in drawing order, erased ones included.
    std::vector<AcDbObjectId> entityIds() const;
    // How many ids entityIds() gives, and the one at an index below that.
    std::size_t entityCount() const;
    AcDbObjectId entityAt(std::size_t index) const;
    // The class of the entity, without building a deferred one; null for an unknown id.
    AcRxClass* classOf(AcDbObjectId id) const;
    // The key a deferred entity was added with, built or not; 0 for any other entity.
    std::size_t keyOf(AcDbObjectId id) const;
    // Direct read access for the stand-in's own code (selection, file writers, tests); no
    // open is counted. Null for an unknown id. Builds a deferred entity; null when that fails.
    const AcDbEntity* peek(AcDbObjectId id) const;
    // As peek, for a walk over many entities that keeps none it builds: a deferred entity not
    // built yet is made for the call to `use` alone (which must not keep it) and dropped after.
    void peekPassing(AcDbObjectId id, const std::function<void(const AcDbEntity*)>& use) const;

    // Opening as acdbOpenAcDbEntity does; close() ends it. eNotApplicable for a deferred
    // entity that can no longer be built.
    Acad::ErrorStatus openEntity(AcDbEntity*& entity, AcDbObjectId id, AcDb::OpenMode mode,
                                 bool openErased);
    // How many opens have not been closed, over all entities.
    int openCount() const;

    // The next handle that a new entity gets, kNoHandleLeft when there is none. setHandseed
    // never lowers it below a handle in use plus one (nor below 1).
    AcDbHandle handseed() const { return handseed_; }
    void setHandseed(AcDbHandle seed);
    bool hasHandleLeft() const { return handseed_.value() != kNoHandleLeft; }

    // Stand-in internals used by AcDbObject.
    void standinClosed(AcDbStub* stub);
    void standinErase(AcDbStub* stub, bool erasing);

  private:
    struct Slots;  // the entities' slots in drawing order and by handle
    AcDbStub* addSlot(AcDbHandle handle);
    AcDbEntity* entityOf(AcDbStub& stub) const;

    std::unique_ptr<Slots> slots_;
    AcDbHandle handseed_{1};
    const OutsideEntities* outside_ = nullptr;
    const EntityBuilder* builder_ = nullptr;
};

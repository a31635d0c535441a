// What an AcDbObjectId points at: one entity slot of an AcDbDatabase. The slot outlives the
// entity's erasure, so ids stay valid for the database's lifetime. A slot added deferred has no
// entity until the database's builder makes it from the slot's key.
#pragma once

#include <cstddef>
#include <memory>

#include "arx/db.h"

struct AcDbStub {
    AcDbDatabase* database = nullptr;
    AcDbHandle handle;
    std::unique_ptr<AcDbEntity> entity;  // null until a deferred entity is built
    AcRxClass* kind = nullptr;           // the entity's class, known before it is built
    std::size_t key = 0;                 // what the builder makes a deferred entity from
    bool erased = false;
    int openCount = 0;
};

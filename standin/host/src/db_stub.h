// What an AcDbObjectId points at: one entity slot of an AcDbDatabase. The slot outlives the
// entity's erasure, so ids stay valid for the database's lifetime.
#pragma once

#include <memory>

#include "arx/db.h"

struct AcDbStub {
    AcDbDatabase* database = nullptr;
    AcDbHandle handle;
    std::unique_ptr<AcDbEntity> entity;
    bool erased = false;
    int openCount = 0;
};

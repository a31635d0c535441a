/*
 * Undoes and redoes placements by erasing and unerasing entities. The first done_ steps are in
 * effect and those after them can be redone, so undo and redo only move that boundary.
 */
#include "standin/undo_history.h"

#include <cassert>

#include "arx/db.h"

namespace standin {

bool UndoHistory::setErased(AcDbObjectId id, bool erased) {
    AcDbEntity* entity = nullptr;
    // The last argument lets an erased entity open too; without it redo could not reach what undo
    // erased.
    if (database_.openEntity(entity, id, AcDb::kForWrite, true) != Acad::eOk) return false;
    const Acad::ErrorStatus status = entity->erase(erased);
    entity->close();
    return status == Acad::eOk;
}

void UndoHistory::placed(AcDbObjectId id) {
    // A new placement drops the redoable steps: with three steps and done_ at 1, two go and the
    // new one becomes the second.
    steps_.resize(done_);
    steps_.push_back({id, ++numbered_});
    ++done_;
}

std::optional<AcDbObjectId> UndoHistory::undo() {
    if (!canUndo()) return std::nullopt;
    const AcDbObjectId id = steps_[done_ - 1].id;
    // A step's entity was appended in memory and is never deferred, so it always opens.
    [[maybe_unused]] const bool erased = setErased(id, true);
    assert(erased);
    --done_;
    return id;
}

std::optional<AcDbObjectId> UndoHistory::redo() {
    if (!canRedo()) return std::nullopt;
    const AcDbObjectId id = steps_[done_].id;
    [[maybe_unused]] const bool back = setErased(id, false);
    assert(back);
    ++done_;
    return id;
}

std::vector<AcDbObjectId> UndoHistory::done() const {
    std::vector<AcDbObjectId> ids;
    for (std::size_t i = 0; i < done_; ++i) ids.push_back(steps_[i].id);
    return ids;
}

void UndoHistory::clear() {
    steps_.clear();
    done_ = 0;
}

}  // namespace standin

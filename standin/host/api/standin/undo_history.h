// The host's undo and redo: the steps that changed a drawing, in order, each the entity one
// placement appended. Undo erases the last step's entity through the database's own erase, redo
// brings the same entity back (same id, handle and content), so a drawing written after undoing
// every step is the drawing as it was. A new step after an undo drops the steps undone, as every
// CAD program does; their entities stay erased.
//
// state() names what the drawing holds: each step gets a number of its own when it is made, and
// the state is the number of the last step done, 0 for none (the drawing as it was when the
// history began or was last cleared). Undo and redo move between states already seen, so two
// equal states are two equal drawings, which tells "differs from what was saved" where counts of
// entities cannot.
//
// Lent the database, which must outlive it; only the host's command thread uses it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "standin/database.h"

namespace standin {

class UndoHistory {
  public:
    explicit UndoHistory(AcDbDatabase& database) : database_(database) {}
    UndoHistory(const UndoHistory&) = delete;
    UndoHistory& operator=(const UndoHistory&) = delete;

    // An entity the drawing now holds, appended by a placement: the new last step.
    void placed(AcDbObjectId id);
    // Takes back the last step done, erasing its entity: that entity's id, or nothing when there
    // is no step to undo (the drawing is as it was when the history began).
    std::optional<AcDbObjectId> undo();
    // Does again the step undone last, bringing its entity back: its id, or nothing when no step
    // was undone since the last one was made.
    std::optional<AcDbObjectId> redo();

    bool canUndo() const { return done_ > 0; }
    bool canRedo() const { return done_ < steps_.size(); }
    std::uint64_t state() const { return done_ == 0 ? 0 : steps_[done_ - 1].number; }
    // The entities of the steps done, oldest first.
    std::vector<AcDbObjectId> done() const;
    // Forgets every step: what the drawing holds now can no longer be undone.
    void clear();

  private:
    struct Step {
        AcDbObjectId id;
        std::uint64_t number;
    };
    bool setErased(AcDbObjectId id, bool erased);

    AcDbDatabase& database_;
    std::vector<Step> steps_;
    std::size_t done_ = 0;  // steps_[0, done_) are done, the rest undone
    std::uint64_t numbered_ = 0;
};

}  // namespace standin

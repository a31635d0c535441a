/*
 * Places a label by dragging: startDrag runs the host's loop, which calls sampler to read the
 * cursor into current_ and update to move the label there. On acceptance, append adds what
 * entity() returns. setEntity must come before startDrag, which otherwise has no label to move.
 */
#include "jig/text_jig.h"

namespace tvr {
namespace {

// A TEXT label that is not left-baseline is kept at its alignment point by the host, which
// recomputes its position from it; moving only the position would not move such a label.
bool anchoredAtAlignment(const AcDbText* text) { return !text->isDefaultAlignment(); }

}  // namespace

void GTextJig::setEntity(AcDbEntity* entity) {
    entity_ = entity;
    if (const AcDbMText* mtext = AcDbMText::cast(entity)) {
        insertion_ = mtext->location();
    } else if (const AcDbText* text = AcDbText::cast(entity)) {
        insertion_ = anchoredAtAlignment(text) ? text->alignmentPoint() : text->position();
    } else {
        return;
    }
    current_ = insertion_;
}

AcEdJig::DragStatus GTextJig::sampler() {
    setSpecialCursorType(kCrosshair);
    setUserInputControls(static_cast<UserInputControls>(
        kNoZeroResponseAccepted | kNoNegativeResponseAccepted | kAccept3dCoordinates));
    // acquirePoint overwrites current_, so the previous point is kept to detect an unmoved cursor.
    const AcGePoint3d base = current_;
    const DragStatus status = acquirePoint(current_, base);
    if (status == kNormal && base.isEqualTo(current_, AcGeContext::gTol)) return kNoChange;
    return status;
}

Adesk::Boolean GTextJig::update() {
    if (AcDbMText* mtext = AcDbMText::cast(entity_)) {
        mtext->setLocation(current_);
    } else if (AcDbText* text = AcDbText::cast(entity_)) {
        if (anchoredAtAlignment(text)) {
            // Taken before the alignment point is set, or the shift would be zero: an alignment x
            // of 10 dragged to 15 gives a shift of 5.
            const AcGeVector3d shift = current_ - text->alignmentPoint();
            text->setAlignmentPoint(current_);
            text->setPosition(text->position() + shift);
        } else {
            text->setPosition(current_);
        }
    }
    return Adesk::kTrue;
}

AcDbEntity* GTextJig::entity() const { return entity_; }

int GTextJig::startDrag() {
    const DragStatus status = drag();
    if (status == kNormal || status == kNoChange) {
        if (entity_ != nullptr) append();
        return RTNORM;
    }
    delete entity_;
    // Cleared so that entity() does not return the deleted label.
    entity_ = nullptr;
    return status == kCancel ? RTCAN : RTERROR;
}

}  // namespace tvr

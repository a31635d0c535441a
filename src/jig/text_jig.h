// GTextJig: drags a result label (a TEXT or MTEXT entity outside any drawing) under the cursor
// and appends it to the drawing where the user accepts a point, or deletes it when the drag
// is cancelled or fails. The only place where the module adds anything to a drawing.
//
// Ownership: setEntity hands the label to the jig. After an accepted drag the drawing owns it
// (the jig keeps the pointer but never closes or deletes it); after a cancelled or failed drag
// the jig has deleted it and holds null. Destroying the jig never touches the label.
//
// The label moves by the point it is anchored at: an MTEXT label by its location, a
// left-baseline TEXT label by its position, any other TEXT label by its alignment point, its
// position following by the same displacement (aligned and fit labels thus move both points).
// The drag starts from that point, so a sample there counts as no change.
#pragma once

#include "host/host.h"

namespace tvr {

class GTextJig : public AcEdJig {
  public:
    GTextJig() = default;
    ~GTextJig() override = default;
    // The jig owns the label until the drag ends: a copy would delete or append it twice.
    GTextJig(const GTextJig&) = delete;
    GTextJig& operator=(const GTextJig&) = delete;

    // Attaches the label (not null) and records its anchor point, which becomes the drag's
    // current point. A label of another class records nothing.
    void setEntity(AcDbEntity* entity);
    // Runs the drag; appends the label and gives RTNORM when the user accepted a point (drag
    // status kNormal or kNoChange), else deletes it and gives RTCAN (cancel) or RTERROR.
    virtual int startDrag();

    DragStatus sampler() override;
    Adesk::Boolean update() override;
    AcDbEntity* entity() const override;

    // The anchor point recorded by setEntity, and the last point acquired from the user.
    const AcGePoint3d& insertionPoint() const { return insertion_; }
    const AcGePoint3d& currentPoint() const { return current_; }

  private:
    AcDbEntity* entity_ = nullptr;
    AcGePoint3d insertion_;
    AcGePoint3d current_;
};

}  // namespace tvr

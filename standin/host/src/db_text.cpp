// TEXT and MTEXT labels.
#include <cmath>

#include "arx/db.h"
#include "host_buffers.h"
#include "rx_internal.h"
#include "standin/inspect.h"
#include "standin/host_text.h"

namespace {

// Keeps NaN and infinity out of stored points; one bad coordinate rejects the whole point.
bool isFinite(const AcGePoint3d& p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// The comparison alone would turn NaN away but let infinity through.
bool isPositive(double value) { return std::isfinite(value) && value > 0; }

}  // namespace

ACRX_DEFINE_MEMBERS(AcDbText, AcDbEntity)

namespace {

// Shared by both label classes; the name is interned on the first call.
const std::u16string* standardStyle() {
    static const std::u16string* const kStandard = StandinAccess::intern(u"Standard");
    return kStandard;
}

}  // namespace

// The base constructor leaves the type name empty, so it is filled in here.
AcDbText::AcDbText() : style_(standardStyle()) { StandinAccess::setDxfName(*this, u"TEXT"); }

// Overridden so that the copy keeps its text fields and its class.
AcRxObject* AcDbText::clone() const {
    if (standin::clonesFail()) return nullptr;
    return new AcDbText(*this);
}

ACHAR* AcDbText::textString() const { return standin::newTextBuffer(text_); }

Acad::ErrorStatus AcDbText::setTextString(const ACHAR* text) {
    // Only null is refused; an empty text is a valid value.
    if (text == nullptr) return Acad::eInvalidInput;
    text_ = standin::fromHost(text);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbText::setPosition(const AcGePoint3d& point) {
    if (!isFinite(point)) return Acad::eInvalidInput;
    position_ = point;
    return Acad::eOk;
}

// Stored independently of the position: neither setter recomputes the other point.
Acad::ErrorStatus AcDbText::setAlignmentPoint(const AcGePoint3d& point) {
    if (!isFinite(point)) return Acad::eInvalidInput;
    alignment_ = point;
    return Acad::eOk;
}

// Both modes must be at their defaults: kTextLeft with kTextTop already gives false.
bool AcDbText::isDefaultAlignment() const {
    return horizontal_ == AcDb::kTextLeft && vertical_ == AcDb::kTextBase;
}

Acad::ErrorStatus AcDbText::setHorizontalMode(AcDb::TextHorzMode mode) {
    // An enum parameter can carry a cast integer, such as 6, which lies past kTextFit. The test
    // relies on the modes being numbered without gaps.
    if (mode < AcDb::kTextLeft || mode > AcDb::kTextFit) return Acad::eInvalidInput;
    horizontal_ = mode;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbText::setVerticalMode(AcDb::TextVertMode mode) {
    if (mode < AcDb::kTextBase || mode > AcDb::kTextTop) return Acad::eInvalidInput;
    vertical_ = mode;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbText::setHeight(double height) {
    // Zero, negative and non-finite heights are refused and the previous height stays, as in the
    // other setters here.
    if (!isPositive(height)) return Acad::eInvalidInput;
    height_ = height;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbText::setRotation(double radians) {
    // Any finite angle is kept as given, without reduction to one turn: 7.0 stays 7.0.
    if (!std::isfinite(radians)) return Acad::eInvalidInput;
    rotation_ = radians;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbText::setWidthFactor(double factor) {
    if (!isPositive(factor)) return Acad::eInvalidInput;
    widthFactor_ = factor;
    return Acad::eOk;
}

ACRX_DEFINE_MEMBERS(AcDbMText, AcDbEntity)

AcDbMText::AcDbMText() : style_(standardStyle()) { StandinAccess::setDxfName(*this, u"MTEXT"); }

// Follows the same failure switch as the other clones, so one setting makes them all return null.
AcRxObject* AcDbMText::clone() const {
    if (standin::clonesFail()) return nullptr;
    return new AcDbMText(*this);
}

ACHAR* AcDbMText::contents() const { return standin::newTextBuffer(contents_); }

Acad::ErrorStatus AcDbMText::setContents(const ACHAR* contents) {
    if (contents == nullptr) return Acad::eInvalidInput;
    contents_ = standin::fromHost(contents);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbMText::setLocation(const AcGePoint3d& point) {
    if (!isFinite(point)) return Acad::eInvalidInput;
    location_ = point;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbMText::setTextHeight(double height) {
    if (!isPositive(height)) return Acad::eInvalidInput;
    height_ = height;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbMText::setWidth(double width) {
    // Unlike a height, a width of 0 is accepted.
    if (!std::isfinite(width) || width < 0) return Acad::eInvalidInput;
    width_ = width;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbMText::setAttachment(AttachmentPoint attachment) {
    // Relies on kTopLeft and kBottomRight being the first and last values of the enum.
    if (attachment < kTopLeft || attachment > kBottomRight) return Acad::eInvalidInput;
    attachment_ = attachment;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbMText::setDirection(const AcGeVector3d& direction) {
    // A zero vector gives no direction. The test squares the components, so a tiny vector such as
    // (1e-200, 0, 0) underflows to 0 and is refused too.
    if (!std::isfinite(direction.x) || !std::isfinite(direction.y) || !std::isfinite(direction.z) ||
        direction.x * direction.x + direction.y * direction.y + direction.z * direction.z == 0) {
        return Acad::eInvalidInput;
    }
    // Kept at its given length: (0, 2, 0) is not scaled to a unit vector.
    direction_ = direction;
    return Acad::eOk;
}

/*
 * Turns a text or mtext entity into a string of bytes and builds a new entity from such bytes. A
 * snapshot is a kind byte, then the fields both kinds share, then the fields of that kind. Nothing
 * in the bytes names a field, so the writing in labelSnapshot and entityFields and the reading in
 * textFrom, mtextFrom and readEntityFields must keep the same order and widths. A change to one
 * side needs the same change to the other.
 */
#include "standin/label_snapshot.h"

#include "standin/binary_fields.h"
#include "standin/inspect.h"

namespace standin {
namespace {

// The first byte of a snapshot. Changing a number makes snapshots already written read as the
// other kind or as none.
enum Kind : std::uint8_t { kText = 1, kMText = 2 };

void point(ByteWriter& out, const AcGePoint3d& p) {
    out.f64(p.x);
    out.f64(p.y);
    out.f64(p.z);
}

AcGePoint3d point(ByteReader& in) {
    // x and y are read into locals first, so the three reads run in the order in which the writer
    // put them.
    const double x = in.f64();
    const double y = in.f64();
    return {x, y, in.f64()};
}

void entityFields(ByteWriter& out, const AcDbEntity& entity) {
    out.text16(StandinAccess::dxfName(entity));
    out.text16(StandinAccess::layer(entity));
    out.u32(entity.colorIndex());
    out.u8(StandinAccess::inModelSpace(entity) ? 1 : 0);
    out.u64(StandinAccess::cloneSource(entity).value());
}

bool readEntityFields(ByteReader& in, AcDbEntity& entity) {
    StandinAccess::setDxfName(entity, in.text16());
    StandinAccess::setLayer(entity, in.text16());
    const std::uint32_t color = in.u32();
    const std::uint8_t inModelSpace = in.u8();
    StandinAccess::setCloneSource(entity, AcDbHandle(in.u64()));
    // Checked before the cast to 16 bits, which would wrap: 65537 would pass as color 1. The flag
    // must be exactly 0 or 1, the two values that entityFields writes.
    if (color > 0xFFFF || inModelSpace > 1) return false;
    entity.setColorIndex(static_cast<Adesk::UInt16>(color));
    StandinAccess::setInModelSpace(entity, inModelSpace == 1);
    return true;
}

std::unique_ptr<AcDbEntity> textFrom(ByteReader& in) {
    auto label = std::make_unique<AcDbText>();
    if (!readEntityFields(in, *label)) return nullptr;
    StandinAccess::setText(*label, in.text16());
    const AcGePoint3d position = point(in);
    const AcGePoint3d alignment = point(in);
    // The casts check nothing. A number that is no mode is caught only if the setter below answers
    // with something other than eOk.
    const auto horizontal = static_cast<AcDb::TextHorzMode>(in.u32());
    const auto vertical = static_cast<AcDb::TextVertMode>(in.u32());
    const double height = in.f64();
    const double rotation = in.f64();
    const double widthFactor = in.f64();
    StandinAccess::setStyleName(*label, in.text16());
    // The chain stops at the first setter that does not answer eOk; the half-filled label is then
    // freed by its unique_ptr and the caller gets null.
    const bool set = label->setPosition(position) == Acad::eOk &&
                     label->setAlignmentPoint(alignment) == Acad::eOk &&
                     label->setHorizontalMode(horizontal) == Acad::eOk &&
                     label->setVerticalMode(vertical) == Acad::eOk &&
                     label->setHeight(height) == Acad::eOk &&
                     label->setRotation(rotation) == Acad::eOk &&
                     label->setWidthFactor(widthFactor) == Acad::eOk;
    if (!set) return nullptr;
    return label;
}

std::unique_ptr<AcDbEntity> mtextFrom(ByteReader& in) {
    auto label = std::make_unique<AcDbMText>();
    if (!readEntityFields(in, *label)) return nullptr;
    StandinAccess::setContents(*label, in.text16());
    const AcGePoint3d location = point(in);
    const double height = in.f64();
    const double width = in.f64();
    // As with the modes of a text, the number is cast unchecked and left to setAttachment to
    // accept or refuse.
    const auto attachment = static_cast<AcDbMText::AttachmentPoint>(in.u32());
    const AcGePoint3d direction = point(in);
    StandinAccess::setStyleName(*label, in.text16());
    const bool set =
        label->setLocation(location) == Acad::eOk && label->setTextHeight(height) == Acad::eOk &&
        label->setWidth(width) == Acad::eOk && label->setAttachment(attachment) == Acad::eOk &&
        label->setDirection({direction.x, direction.y, direction.z}) == Acad::eOk;
    if (!set) return nullptr;
    return label;
}

}  // namespace

// An entity of another kind writes nothing, not even a kind byte, so callers must not take the
// result for a label without checking.
std::string labelSnapshot(const AcDbEntity& entity) {
    ByteWriter out;
    if (const AcDbText* text = AcDbText::cast(&entity)) {
        out.u8(kText);
        entityFields(out, entity);
        out.text16(StandinAccess::text(*text));
        point(out, text->position());
        point(out, text->alignmentPoint());
        out.u32(static_cast<std::uint32_t>(text->horizontalMode()));
        out.u32(static_cast<std::uint32_t>(text->verticalMode()));
        out.f64(text->height());
        out.f64(text->rotation());
        out.f64(text->widthFactor());
        out.text16(StandinAccess::styleName(*text));
    } else if (const AcDbMText* mtext = AcDbMText::cast(&entity)) {
        out.u8(kMText);
        entityFields(out, entity);
        out.text16(StandinAccess::contents(*mtext));
        point(out, mtext->location());
        out.f64(mtext->textHeight());
        out.f64(mtext->width());
        out.u32(static_cast<std::uint32_t>(mtext->attachment()));
        // The vector is written as a point, three doubles in a row; mtextFrom makes a vector of
        // them again.
        const AcGeVector3d direction = mtext->direction();
        point(out, {direction.x, direction.y, direction.z});
        out.text16(StandinAccess::styleName(*mtext));
    }
    return out.take();
}

std::unique_ptr<AcDbEntity> labelFromSnapshot(std::string_view snapshot) {
    ByteReader in(snapshot);
    const std::uint8_t kind = in.u8();
    std::unique_ptr<AcDbEntity> label = kind == kText    ? textFrom(in)
                                        : kind == kMText ? mtextFrom(in)
                                                         : nullptr;
    // Asked once the fields have been read, and it overrides a label that was built: unless the
    // reader reports that it is done, the label is dropped.
    if (!in.done()) return nullptr;
    return label;
}

}  // namespace standin

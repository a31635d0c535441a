// Drawing objects: ids and handles, the object and entity classes, TEXT and MTEXT labels, and
// opening an entity by id.
//
// Ownership: an object inside a drawing (it has an id) is owned by its AcDbDatabase; the one
// who opened it ends the access with close(). An object outside any drawing (null id), such as
// a clone, is owned by whoever made it: close() deletes it, and so does delete.
#pragma once

#include <string>

#include "arx/ge.h"
#include "arx/platform.h"
#include "arx/rx.h"

class AcDbDatabase;
struct AcDbStub;

// A drawing object's handle: a 64-bit number, written in hexadecimal in files. 0 is no handle.
class AcDbHandle {
  public:
    AcDbHandle() = default;
    explicit AcDbHandle(Adesk::UInt64 value) : value_(value) {}
    bool isNull() const { return value_ == 0; }
    Adesk::UInt64 value() const { return value_; }
    friend bool operator==(AcDbHandle, AcDbHandle) = default;
    friend auto operator<=>(AcDbHandle, AcDbHandle) = default;

  private:
    Adesk::UInt64 value_ = 0;
};

// Refers to one object of one drawing; passed by value. The null id refers to nothing.
class AcDbObjectId {
  public:
    AcDbObjectId() = default;
    bool isNull() const { return stub_ == nullptr; }
    void setNull() { stub_ = nullptr; }
    AcDbHandle handle() const;
    AcDbDatabase* database() const;
    bool isErased() const;
    friend bool operator==(AcDbObjectId, AcDbObjectId) = default;

    static const AcDbObjectId kNull;

  private:
    friend struct StandinAccess;
    explicit AcDbObjectId(AcDbStub* stub) : stub_(stub) {}
    AcDbStub* stub_ = nullptr;
};

class AcDbObject : public AcRxObject {
  public:
    ACRX_DECLARE_MEMBERS(AcDbObject);
    ~AcDbObject() override;
    AcDbObjectId objectId() const { return id_; }
    AcDbDatabase* database() const { return id_.database(); }
    bool isErased() const { return id_.isErased(); }
    // Ends one access to an object opened by id; eNotApplicable when it is not open. An object
    // without an id is deleted instead.
    Acad::ErrorStatus close();
    // Erases the object from its drawing, or with false brings an erased one back (the host's
    // undo does both). eWasErased when it is erased already, eNotApplicable when it is not erased
    // and is to be brought back, or has no drawing.
    Acad::ErrorStatus erase(Adesk::Boolean erasing = Adesk::kTrue);

  protected:
    AcDbObject() = default;
    AcDbObject(const AcDbObject& other);  // copies content, never the id

  private:
    friend struct StandinAccess;
    AcDbObjectId id_;
};

// A drawing entity.
class AcDbEntity : public AcDbObject {
  public:
    ACRX_DECLARE_MEMBERS(AcDbEntity);
    // A copy of the same class, outside any drawing, owned by the caller; null when the host
    // cannot make one.
    AcRxObject* clone() const override;

    Adesk::UInt16 colorIndex() const { return colorIndex_; }  // 256: by layer
    void setColorIndex(Adesk::UInt16 color) { colorIndex_ = color; }

  protected:
    AcDbEntity();
    AcDbEntity(const AcDbEntity& other);

  private:
    friend struct StandinAccess;
    // Type, layer and style names repeat across a drawing's entities, so each entity points
    // into one process-wide table of names instead of holding copies.
    const std::u16string* dxfName_;
    const std::u16string* layer_;
    Adesk::UInt16 colorIndex_ = 256;
    bool inModelSpace_ = true;
    AcDbHandle cloneSource_;
};

// A single-line text label. A label whose justification is not left-baseline is anchored at
// its alignment point; the position follows from it.
class AcDbText : public AcDbEntity {
  public:
    ACRX_DECLARE_MEMBERS(AcDbText);
    AcDbText();
    AcRxObject* clone() const override;

    // A new buffer holding the text, to be freed with acutDelBuffer.
    ACHAR* textString() const;
    Acad::ErrorStatus setTextString(const ACHAR* text);

    AcGePoint3d position() const { return position_; }
    Acad::ErrorStatus setPosition(const AcGePoint3d& point);
    AcGePoint3d alignmentPoint() const { return alignment_; }
    Acad::ErrorStatus setAlignmentPoint(const AcGePoint3d& point);
    // Left and baseline: the label is anchored at its position.
    bool isDefaultAlignment() const;
    AcDb::TextHorzMode horizontalMode() const { return horizontal_; }
    Acad::ErrorStatus setHorizontalMode(AcDb::TextHorzMode mode);
    AcDb::TextVertMode verticalMode() const { return vertical_; }
    Acad::ErrorStatus setVerticalMode(AcDb::TextVertMode mode);

    double height() const { return height_; }
    Acad::ErrorStatus setHeight(double height);
    double rotation() const { return rotation_; }
    Acad::ErrorStatus setRotation(double radians);
    double widthFactor() const { return widthFactor_; }
    Acad::ErrorStatus setWidthFactor(double factor);

  protected:
    AcDbText(const AcDbText& other) = default;

  private:
    friend struct StandinAccess;
    std::u16string text_;
    AcGePoint3d position_;
    AcGePoint3d alignment_;
    AcDb::TextHorzMode horizontal_ = AcDb::kTextLeft;
    AcDb::TextVertMode vertical_ = AcDb::kTextBase;
    double height_ = 2.5;
    double rotation_ = 0;
    double widthFactor_ = 1;
    const std::u16string* style_;
};

// A multi-line text label, anchored at its location by its attachment point. Its contents
// carry inline format codes.
class AcDbMText : public AcDbEntity {
  public:
    ACRX_DECLARE_MEMBERS(AcDbMText);
    AcDbMText();
    AcRxObject* clone() const override;

    enum AttachmentPoint : int {
        kTopLeft = 1,
        kTopCenter,
        kTopRight,
        kMiddleLeft,
        kMiddleCenter,
        kMiddleRight,
        kBottomLeft,
        kBottomCenter,
        kBottomRight,
    };

    // A new buffer holding the raw contents, format codes included, to be freed with
    // acutDelBuffer.
    ACHAR* contents() const;
    Acad::ErrorStatus setContents(const ACHAR* contents);

    AcGePoint3d location() const { return location_; }
    Acad::ErrorStatus setLocation(const AcGePoint3d& point);
    double textHeight() const { return height_; }
    Acad::ErrorStatus setTextHeight(double height);
    double width() const { return width_; }
    Acad::ErrorStatus setWidth(double width);
    AttachmentPoint attachment() const { return attachment_; }
    Acad::ErrorStatus setAttachment(AttachmentPoint attachment);
    AcGeVector3d direction() const { return direction_; }
    Acad::ErrorStatus setDirection(const AcGeVector3d& direction);

  protected:
    AcDbMText(const AcDbMText& other) = default;

  private:
    friend struct StandinAccess;
    std::u16string contents_;
    AcGePoint3d location_;
    double height_ = 2.5;
    double width_ = 0;
    AttachmentPoint attachment_ = kTopLeft;
    AcGeVector3d direction_{1, 0, 0};
    const std::u16string* style_;
};

// Opens the entity for reading (mode kForRead). eOk and the entity on success; the null id,
// an id of an erased entity (unless openErased) or an id of no entity fail with another
// status and leave entity null. Every successful open must be ended with close().
Acad::ErrorStatus acdbOpenAcDbEntity(AcDbEntity*& entity, AcDbObjectId id, AcDb::OpenMode mode,
                                     bool openErased = false);

// Holds one open object for a scope: opens it by id on construction, and on destruction
// closes it (an object with an id) or deletes it (one without). Copying is deleted: two
// guards would end one access twice.
template <class T>
class AcDbObjectPointer {
  public:
    AcDbObjectPointer(AcDbObjectId id, AcDb::OpenMode mode, bool openErased = false) {
        AcDbEntity* entity = nullptr;
        status_ = acdbOpenAcDbEntity(entity, id, mode, openErased);
        if (status_ != Acad::eOk) return;
        object_ = T::cast(entity);
        if (object_ == nullptr) {
            entity->close();
            status_ = Acad::eNotApplicable;
        }
    }
    ~AcDbObjectPointer() {
        if (object_ != nullptr) object_->close();
    }
    AcDbObjectPointer(const AcDbObjectPointer&) = delete;
    AcDbObjectPointer& operator=(const AcDbObjectPointer&) = delete;

    Acad::ErrorStatus openStatus() const { return status_; }
    T* object() const { return object_; }
    T* operator->() const { return object_; }

  private:
    T* object_ = nullptr;
    Acad::ErrorStatus status_ = Acad::eNullObjectId;
};

// A new label's record is its source's groups with the parts that belong to the source alone
// taken out (102 {...} brackets: extension dictionary and reactors; MTEXT's embedded object),
// then each modelled property set: a property equal to the source's keeps the source's bytes,
// a different one replaces the group's value, or is inserted where its subclass's groups are
// when the source has no such group. A label without a source starts from the bare skeleton of
// its type and has every property set.
#include "label_record.h"

#include <charconv>
#include <cmath>
#include <numbers>
#include <string_view>

#include "standin/inspect.h"
#include "standin/text.h"

namespace dxf {
namespace {

using Groups = std::vector<std::pair<int, std::string>>;

// Uses to_chars' shortest form that reads back as the same double, so writing a value loses
// nothing. A result with neither point nor exponent gets ".0" so that it still reads as a real: 3
// becomes "3.0", while 2.5 and 1e+30 stay as they are.
std::string realText(double value) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    std::string text(buffer, result.ptr);
    if (text.find_first_of(".e") == std::string::npos) text += ".0";
    return text;
}

// Edits one record held as a flat list of code and value pairs. Index 0 is the entity's type
// group, so the searches start at 1, and they stop at the extended data, whose groups must not be
// taken for the entity's own. An insertion shifts every later index, so positions have to be
// looked up again after one.
class Editor {
  public:
    explicit Editor(Groups groups) : groups_(std::move(groups)) {}
    // Moves the groups out, so this is the last call made on an editor.
    Groups take() { return std::move(groups_); }

    // The end of the entity's own groups: extended data follows.
    std::size_t mainEnd() const {
        for (std::size_t i = 1; i < groups_.size(); ++i) {
            if (groups_[i].first >= 1000) return i;
        }
        return groups_.size();
    }
    // Where the first AcDbText subclass ends: at TEXT's second marker, when it has one.
    std::size_t firstTextSubclassEnd() const {
        // The first marker opens the subclass and the second closes it. With markers at 4 and 5
        // the result is 5, so a group inserted there lands between them. A record without a second
        // marker, such as one from before subclass markers, ends at mainEnd().
        int markers = 0;
        for (std::size_t i = 1; i < mainEnd(); ++i) {
            if (groups_[i].first == 100 && standin::trimBlanks(groups_[i].second) == "AcDbText" &&
                ++markers == 2) {
                return i;
            }
        }
        return mainEnd();
    }
    // The index of the first group with this code among the entity's own, or -1.
    long find(int code) const {
        for (std::size_t i = 1; i < mainEnd(); ++i) {
            if (groups_[i].first == code) return static_cast<long>(i);
        }
        return -1;
    }
    // Replaces the first group with this code in place, which keeps its position in the record;
    // insertAt is ignored then, and callers pass 0.
    void set(int code, std::string value, std::size_t insertAt) {
        const long at = find(code);
        if (at >= 0) {
            groups_[at].second = std::move(value);
        } else {
            groups_.insert(groups_.begin() + static_cast<long>(insertAt), {code, std::move(value)});
        }
    }
    void removeAll(int code) {
        // Taken once before the loop, because moving groups down would change what mainEnd()
        // finds. Groups from here on are kept even when their code matches.
        const std::size_t end = mainEnd();
        std::size_t out = 1;
        for (std::size_t i = 1; i < groups_.size(); ++i) {
            if (i < end && groups_[i].first == code) continue;
            // The test avoids moving a string onto itself, which could leave it empty.
            if (out != i) groups_[out] = std::move(groups_[i]);
            ++out;
        }
        groups_.resize(out);
    }
    void insert(std::size_t at, int code, std::string value) {
        groups_.insert(groups_.begin() + static_cast<long>(at), {code, std::move(value)});
    }
    // Drops what belongs to the source alone.
    void dropSourceOwnedParts() {
        Groups kept;
        bool inBrackets = false;
        bool inEmbedded = false;
        for (auto& group : groups_) {
            // An embedded object runs from its 101 group to the extended data or the end of the
            // record, so extended data after it is kept.
            if (group.first >= 1000) inEmbedded = false;
            if (group.first == 101) inEmbedded = true;
            if (group.first == 102) {
                // A value starting with "{" opens a bracket and any other closes it; the 102 group
                // itself is dropped both ways. From 102 "{ACAD_REACTORS", 330 "1F", 102 "}"
                // nothing remains.
                inBrackets = standin::trimBlanks(group.second).starts_with('{');
                continue;
            }
            if (inBrackets || inEmbedded) continue;
            kept.push_back(std::move(group));
        }
        groups_ = std::move(kept);
    }

  private:
    Groups groups_;
};

// Exact comparison on purpose: even the smallest move counts as a change, and only an untouched
// point keeps the source's bytes.
bool samePoint(const AcGePoint3d& a, const AcGePoint3d& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

// Sets a property unless the source has it already. `insertAt` is asked only when needed.
template <class InsertAt>
void setPoint(Editor& editor, int code, const AcGePoint3d& point, const AcGePoint3d* sourcePoint,
              InsertAt insertAt) {
    // Equality alone is not enough to skip: where the record has no group for the point, it is
    // written even if it equals the source's. The y and z codes are 10 and 20 above the x code, so
    // code 11 gives 11, 21 and 31.
    if (sourcePoint && samePoint(point, *sourcePoint) && editor.find(code) >= 0) return;
    const double values[] = {point.x, point.y, point.z};
    for (int k = 0; k < 3; ++k) {
        const int c = code + 10 * k;
        if (editor.find(c) >= 0) {
            editor.set(c, realText(values[k]), 0);
        } else {
            // After the coordinate before it, so a point's groups stay together.
            const long previous = k > 0 ? editor.find(c - 10) : -1;
            editor.insert(previous >= 0 ? previous + 1 : insertAt(), c, realText(values[k]));
        }
    }
}

// A value equal to the source's is left alone even when the record has no group for it, so a
// property the source left to its default stays unwritten. A null sourceValue forces the write.
template <class T, class InsertAt>
void setValue(Editor& editor, int code, const T& value, const T* sourceValue, std::string text,
              InsertAt insertAt) {
    if (sourceValue && value == *sourceValue) return;
    editor.set(code, std::move(text), editor.find(code) >= 0 ? 0 : insertAt());
}

// Pads on the left with blanks: 1 at width 6 becomes five blanks and "1". Longer numbers are kept
// whole.
std::string integerText(int value, int width) {
    std::string text = std::to_string(value);
    if (static_cast<int>(text.size()) < width) text.insert(0, width - text.size(), ' ');
    return text;
}

// Version codes have equal length, so comparing them as text orders them: "AC1009" is below
// "AC1012", "AC1015" above it.
bool usesSubclassMarkers(const Drawing& drawing) { return drawing.version() >= "AC1012"; }

Groups skeleton(const Drawing& drawing, std::string_view type) {
    Groups groups = {{0, std::string(type)}};
    if (drawing.modelSpaceOwner() != 0)
        groups.push_back({330, standin::handleText(drawing.modelSpaceOwner())});
    if (usesSubclassMarkers(drawing)) {
        groups.push_back({100, "AcDbEntity"});
        groups.push_back({8, "0"});
        groups.push_back({100, type == "TEXT" ? "AcDbText" : "AcDbMText"});
        // TEXT has two subclass sections with the same marker. Both are needed here so that
        // firstTextSubclassEnd() can place most properties before the second marker while the
        // vertical mode goes after it.
        if (type == "TEXT") groups.push_back({100, "AcDbText"});
    } else {
        groups.push_back({8, "0"});
    }
    return groups;
}

void setEntityProperties(Editor& e, const Drawing& drawing, const AcDbEntity& label,
                         const AcDbEntity* source) {
    const TextCodec& codec = drawing.codec();
    const std::u16string* sourceLayer = source ? &standin::layer(*source) : nullptr;
    setValue(e, 8, standin::layer(label), sourceLayer, codec.encode(standin::layer(label)),
             [&] { return e.mainEnd(); });
    const Adesk::UInt16 color = label.colorIndex();
    // 256 is BYLAYER, which a missing 62 group means. Using it as the source's color for a label
    // without a source leaves the group out unless the label has a color of its own.
    const Adesk::UInt16 sourceColor = source ? source->colorIndex() : 256;
    setValue(e, 62, color, &sourceColor, integerText(color, 6),
             [&] { return static_cast<std::size_t>(e.find(8) + 1); });
}

void setTextProperties(Editor& e, const Drawing& drawing, const AcDbText& label,
                       const AcDbText* source) {
    const TextCodec& codec = drawing.codec();
    // Evaluated anew for each property, since every insertion moves the marker: if it is at 5,
    // inserting 10, 20 and 30 puts it at 8. Each new group therefore follows the ones inserted
    // before it.
    const auto inFirstSubclass = [&] { return e.firstTextSubclassEnd(); };
    const auto atEnd = [&] { return e.mainEnd(); };

    AcGePoint3d position = label.position();
    AcGePoint3d alignment = label.alignmentPoint();
    // When only the position was moved, the alignment point moves by the same amount, as the two
    // describe one placement. With a source at (10, 5) aligned to (14, 5), a label moved to (12,
    // 8) gets the alignment point (16, 8). An alignment point that was itself changed is taken as
    // it is.
    if (source && !label.isDefaultAlignment() && samePoint(alignment, source->alignmentPoint()) &&
        !samePoint(position, source->position())) {
        alignment = alignment + (position - source->position());
    }
    const AcGePoint3d sourcePosition = source ? source->position() : AcGePoint3d();
    const AcGePoint3d sourceAlignment = source ? source->alignmentPoint() : AcGePoint3d();
    setPoint(e, 10, position, source ? &sourcePosition : nullptr, inFirstSubclass);
    const double height = label.height();
    const double sourceHeight = source ? source->height() : 0;
    setValue(e, 40, height, source ? &sourceHeight : nullptr, realText(height), inFirstSubclass);
    // Written without comparing it to the source, so the text is encoded afresh even when it is
    // the same.
    e.set(1, codec.encode(standin::text(label)), e.find(1) >= 0 ? 0 : inFirstSubclass());
    const double rotation = label.rotation();
    const double sourceRotation = source ? source->rotation() : 0;
    // Compared in radians but written in degrees, so pi/2 becomes "90.0". Comparing before the
    // conversion lets an unchanged angle keep the source's bytes instead of a rounded copy.
    setValue(e, 50, rotation, source ? &sourceRotation : nullptr,
             realText(rotation * 180 / std::numbers::pi), inFirstSubclass);
    const double width = label.widthFactor();
    const double sourceWidth = source ? source->widthFactor() : 0;
    setValue(e, 41, width, source ? &sourceWidth : nullptr, realText(width), inFirstSubclass);
    setValue(e, 7, standin::styleName(label), source ? &standin::styleName(*source) : nullptr,
             codec.encode(standin::styleName(label)), inFirstSubclass);
    const int horizontal = label.horizontalMode();
    const int sourceHorizontal = source ? source->horizontalMode() : -1;
    setValue(e, 72, horizontal, source ? &sourceHorizontal : nullptr, integerText(horizontal, 6),
             inFirstSubclass);
    // With default alignment the position alone places the text, so the point is not added; one
    // already in the record is still kept in step with the label.
    if (!label.isDefaultAlignment() || e.find(11) >= 0) {
        setPoint(e, 11, alignment, source && e.find(11) >= 0 ? &sourceAlignment : nullptr,
                 inFirstSubclass);
    }
    const int vertical = label.verticalMode();
    const int sourceVertical = source ? source->verticalMode() : -1;
    // The vertical mode belongs to the second AcDbText subclass, hence the end of the entity's
    // groups and not the first subclass's end.
    setValue(e, 73, vertical, source ? &sourceVertical : nullptr, integerText(vertical, 6), atEnd);
}

void setMTextProperties(Editor& e, const Drawing& drawing, const AcDbMText& label,
                        const AcDbMText* source) {
    const TextCodec& codec = drawing.codec();
    const auto atEnd = [&] { return e.mainEnd(); };

    const AcGePoint3d sourceLocation = source ? source->location() : AcGePoint3d();
    setPoint(e, 10, label.location(), source ? &sourceLocation : nullptr, atEnd);
    const double height = label.textHeight();
    const double sourceHeight = source ? source->textHeight() : -1;
    setValue(e, 40, height, source ? &sourceHeight : nullptr, realText(height), atEnd);
    const double width = label.width();
    const double sourceWidth = source ? source->width() : -1;
    setValue(e, 41, width, source ? &sourceWidth : nullptr, realText(width), atEnd);
    const int attachment = label.attachment();
    const int sourceAttachment = source ? source->attachment() : -1;
    setValue(e, 71, attachment, source ? &sourceAttachment : nullptr, integerText(attachment, 6),
             atEnd);

    // The contents replace every chunk of the source's, where its first chunk was.
    long at = e.find(3);
    // Takes whichever comes first, the 3 or the 1 group. Everything removed below lies at or after
    // this index, so it still points to the right place afterwards.
    if (at < 0 || (e.find(1) >= 0 && e.find(1) < at)) at = e.find(1);
    e.removeAll(3);
    e.removeAll(1);
    std::size_t insertAt = at >= 0 ? static_cast<std::size_t>(at) : e.mainEnd();
    std::vector<std::size_t> cuts;
    const std::string bytes = codec.encode(standin::contents(label), true, &cuts);
    const std::vector<std::string_view> chunks = splitChunks(bytes, cuts, 250);
    // Every chunk but the last has code 3 and the last has code 1, which ends the contents: three
    // chunks give 3, 3, 1.
    for (std::size_t i = 0; i < chunks.size(); ++i) {
        e.insert(insertAt++, i + 1 < chunks.size() ? 3 : 1, std::string(chunks[i]));
    }

    setValue(e, 7, standin::styleName(label), source ? &standin::styleName(*source) : nullptr,
             codec.encode(standin::styleName(label)), atEnd);
    const AcGeVector3d direction = label.direction();
    const AcGeVector3d sourceDirection = source ? source->direction() : AcGeVector3d(1, 0, 0);
    const bool sameDirection = direction.x == sourceDirection.x &&
                               direction.y == sourceDirection.y && direction.z == sourceDirection.z;
    // Without a source the direction is written even when it is the default (1, 0, 0). With one,
    // an unchanged direction leaves the record's own 50 or 11 groups as they are.
    if (!sameDirection || (!source && e.find(11) < 0)) {
        // A 50 group also states the rotation, as an angle, and would compete with the direction
        // vector, so it goes before the vector is written.
        e.removeAll(50);
        setPoint(e, 11, AcGePoint3d(direction.x, direction.y, direction.z), nullptr, atEnd);
    }
}

}  // namespace


// Builds the record in a fixed order: source groups or skeleton, removal of the source's own
// parts, space and owner, handle, then properties. An entity that is neither TEXT nor MTEXT gives
// an empty list. The caller passes a source entity only when it has the label's own class.
std::vector<std::pair<int, std::string>> labelGroups(const Drawing& drawing,
                                                     const AcDbEntity& label,
                                                     const LabelSource& source,
                                                     std::optional<std::uint64_t> handle) {
    const AcDbText* text = AcDbText::cast(&label);
    const AcDbMText* mtext = AcDbMText::cast(&label);
    if (!text && !mtext) return {};

    Groups groups;
    if (source.entity) {
        for (const Group& group : source.groups)
            groups.push_back({group.code, std::string(group.value)});
    } else {
        groups = skeleton(drawing, text ? "TEXT" : "MTEXT");
    }
    Editor e(std::move(groups));
    // Comes before any lookup by code, because a reactor's 330 inside brackets would otherwise be
    // found in place of the owner's 330.
    e.dropSourceOwnedParts();
    // A label copied from paper space is written to model space: its 67 flag goes, and an owner
    // group, if it has one, is pointed at the model space's owner handle.
    if (!source.inModelSpace) {
        e.removeAll(67);
        if (drawing.modelSpaceOwner() != 0 && e.find(330) >= 0) {
            e.set(330, standin::handleText(drawing.modelSpaceOwner()), 0);
        }
    }
    // The source's handle is removed in every case, since two entities must not share one. The new
    // handle goes right after the type group; without one the record stays free of handles, as in
    // a drawing that has none.
    e.removeAll(5);
    if (handle) e.insert(1, 5, standin::handleText(*handle));

    setEntityProperties(e, drawing, label, source.entity);
    if (text) {
        setTextProperties(e, drawing, *text, AcDbText::cast(source.entity));
    } else {
        setMTextProperties(e, drawing, *mtext, AcDbMText::cast(source.entity));
    }
    return e.take();
}

}  // namespace dxf

/*
 * Builds one-line reports about labels. labelLine looks the entity up, reads its string and joins
 * it to the verb, the handle and the point from labelAnchor, which pointText and numberText write
 * out.
 */
#include "standin/feedback.h"

#include <charconv>

#include "standin/inspect.h"
#include "standin/text.h"
#include "standin/utf.h"

namespace standin {

// std::to_chars without a precision writes the shortest digits that read back as the same double,
// whatever the locale: 0.1 gives 0.1.
std::string numberText(double value) {
    char buffer[32];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (error != std::errc()) return "?";
    std::string text(buffer, end);
    return text == "-0" ? "0" : text;
}

std::string pointText(const AcGePoint3d& point) {
    std::string text = numberText(point.x) + "," + numberText(point.y);
    // A zero z is left out: (1.5, -0, 0) gives 1.5,0.
    if (point.z != 0) text += "," + numberText(point.z);
    return text;
}

AcGePoint3d labelAnchor(const AcDbEntity& label) {
    if (const AcDbText* text = AcDbText::cast(&label)) {
        return text->isDefaultAlignment() ? text->position() : text->alignmentPoint();
    }
    if (const AcDbMText* mtext = AcDbMText::cast(&label)) return mtext->location();
    return {};
}

std::string placedLabelLine(const AcDbDatabase& database, AcDbObjectId id) {
    return labelLine("Placed", database, id);
}

// Empty when the id has no entity or the entity is neither text nor mtext.
std::string labelLine(std::string_view verb, const AcDbDatabase& database, AcDbObjectId id) {
    const AcDbEntity* entity = database.peek(id);
    if (entity == nullptr) return "";
    std::u16string stored;
    if (const AcDbText* label = AcDbText::cast(entity)) {
        stored = text(*label);
    } else if (const AcDbMText* mtext = AcDbMText::cast(entity)) {
        stored = contents(*mtext);
    } else {
        return "";
    }
    return std::string(verb) + " " + handleText(id.handle().value()) + " \"" + toUtf8(stored) +
           "\" at " + pointText(labelAnchor(*entity));
}

}  // namespace standin

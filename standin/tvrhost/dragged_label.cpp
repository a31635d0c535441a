/*
 * Turns a label entity into plain values and those values into JSON. draggedLabel reads what TEXT
 * and MTEXT share, then casts to find which of the two it has and fills that kind's fields. The
 * mtext flag it leaves behind is what to_json goes by when it picks the keys to write. Points keep
 * x and y; z is dropped.
 */
#include "dragged_label.h"

#include <nlohmann/json.hpp>

#include "standin/inspect.h"
#include "standin/text.h"
#include "standin/utf.h"

namespace tvrhost {

std::optional<DraggedLabel> draggedLabel(const AcDbEntity& entity) {
    DraggedLabel label;
    label.layer = standin::toUtf8(standin::layer(entity));
    label.colorIndex = entity.colorIndex();
    label.source = standin::handleText(standin::cloneSource(entity).value());
    // A cast gives null when the entity is of another class. One that is neither TEXT nor MTEXT
    // falls through both branches, and the shared fields read above are thrown away with the
    // nullopt.
    if (const AcDbText* text = AcDbText::cast(&entity)) {
        label.text = standin::toUtf8(standin::text(*text));
        label.style = standin::toUtf8(standin::styleName(*text));
        label.height = text->height();
        label.position = {text->position().x, text->position().y};
        // Both points are copied whatever the justification; defaultAlignment tells the reader
        // which one anchors the text, position when true and alignment when false.
        label.alignment = {text->alignmentPoint().x, text->alignmentPoint().y};
        label.defaultAlignment = text->isDefaultAlignment();
        // The modes cross to the page as the numbers of their enumerators, so the page's drawing
        // code depends on those numbers.
        label.horizontalMode = static_cast<int>(text->horizontalMode());
        label.verticalMode = static_cast<int>(text->verticalMode());
        label.rotation = text->rotation();
        label.widthFactor = text->widthFactor();
        return label;
    }
    if (const AcDbMText* mtext = AcDbMText::cast(&entity)) {
        label.mtext = true;
        label.text = standin::toUtf8(standin::contents(*mtext));
        label.style = standin::toUtf8(standin::styleName(*mtext));
        label.height = mtext->textHeight();
        label.location = {mtext->location().x, mtext->location().y};
        label.width = mtext->width();
        label.attachment = static_cast<int>(mtext->attachment());
        label.direction = {mtext->direction().x, mtext->direction().y};
        return label;
    }
    return std::nullopt;
}

void to_json(nlohmann::json& out, const DraggedLabel& label) {
    // The list of pairs becomes a JSON object and replaces whatever out held, so the update calls
    // below have an object to add to.
    out = {{"layer", label.layer},   {"colorIndex", label.colorIndex},
           {"source", label.source}, {"type", label.mtext ? "MTEXT" : "TEXT"},
           {"text", label.text},     {"height", label.height},
           {"style", label.style}};
    // The other kind's keys are left out, not sent with defaults: a TEXT label has no "location",
    // an MTEXT no "position". A point is written as an array of two numbers.
    if (label.mtext) {
        out.update({{"location", label.location},
                    {"width", label.width},
                    {"attachment", label.attachment},
                    {"direction", label.direction}});
    } else {
        out.update({{"position", label.position},
                    {"alignment", label.alignment},
                    {"defaultAlignment", label.defaultAlignment},
                    {"horizontalMode", label.horizontalMode},
                    {"verticalMode", label.verticalMode},
                    {"rotation", label.rotation},
                    {"widthFactor", label.widthFactor}});
    }
}

}  // namespace tvrhost

// The label that a drag shows on the page, as plain values: what the page needs to draw it as
// the drawing will hold it (its text, anchor points, height, rotation, justification, style,
// layer and colour index, and the handle of the label it was copied from). Made on the command
// thread, which reads the entity; put into the page's JSON once, by the web server.
#pragma once

#include <array>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>

#include "arx/db.h"

namespace tvrhost {

struct DraggedLabel {
    using Point = std::array<double, 2>;
    bool mtext = false;
    std::string text;  // UTF-8, as stored (MTEXT: its contents with their format codes)
    std::string layer;
    std::string style;
    int colorIndex = 0;
    std::string source;  // the handle of the label it is a copy of
    double height = 0;
    // TEXT
    Point position{};
    Point alignment{};
    bool defaultAlignment = true;
    int horizontalMode = 0;
    int verticalMode = 0;
    double rotation = 0;
    double widthFactor = 1;
    // MTEXT
    Point location{};
    double width = 0;
    int attachment = 1;
    Point direction{1, 0};

    bool operator==(const DraggedLabel&) const = default;
};

// Nothing for an entity that is no label.
std::optional<DraggedLabel> draggedLabel(const AcDbEntity& entity);

// The page's JSON of the label: {"type": "TEXT" or "MTEXT", ...} with the fields of its type.
void to_json(nlohmann::json& out, const DraggedLabel& label);

}  // namespace tvrhost

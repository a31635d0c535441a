#include "page_view.h"

#include <algorithm>
#include <memory>
#include <nlohmann/json.hpp>
#include <utility>

#include "host_commands.h"
#include "standin/inspect.h"
#include "standin/label_extents.h"
#include "standin/text.h"

namespace tvrhost {

namespace {

using nlohmann::json;

json point(const AcGePoint3d& p) { return json::array({p.x, p.y}); }

std::string dump(const json& value) {
    return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

// How many changes the page can catch up with before it has to read the whole drawing.
constexpr std::size_t kChangesKept = 16;

// The labels a pick by point can hit, from the database's entity `first` on, in drawing order
// (the last drawn is on top), each with the corners of its pick region.
std::string outlinesJson(const AcDbDatabase& database, std::size_t first = 0) {
    json labels = json::array();
    const std::vector<AcDbObjectId> ids = database.entityIds();
    for (std::size_t i = first; i < ids.size(); ++i) {
        const AcDbObjectId id = ids[i];
        const AcDbEntity* entity = database.peek(id);
        if (entity == nullptr || id.isErased() || !standin::inModelSpace(*entity)) continue;
        std::optional<standin::LabelOutline> outline = standin::labelOutline(*entity);
        if (!outline) continue;
        json corners = json::array();
        for (const AcGePoint3d& corner : outline->region) corners.push_back(point(corner));
        labels.push_back({{"handle", standin::handleText(id.handle().value())},
                          {"corners", std::move(corners)}});
    }
    return dump(labels);
}

// Two JSON arrays as one: the first's elements, then the second's.
std::string joinedArrays(const std::string& first, const std::string& second) {
    if (first == "[]") return second;
    if (second == "[]") return first;
    return first.substr(0, first.size() - 1) + "," + second.substr(1);
}

}  // namespace

PageChannel::Publisher pagePublisher(const dxf::Drawing& drawing, const standin::Session& session,
                                     std::function<bool()> modified) {
    struct Seen {
        std::size_t printed = 0;
        std::optional<DrawingState> drawing;
    };
    auto seen = std::make_shared<Seen>();
    return [&drawing, &session, modified = std::move(modified), seen](PageState& state) {
        const std::string& transcript = session.transcript();
        if (transcript.size() < seen->printed) seen->printed = 0;  // the transcript was cleared
        state.appendOutput(transcript.substr(seen->printed));
        seen->printed = transcript.size();

        const AcDbEntity* dragged = session.dragged();
        state.dragged = dragged == nullptr ? std::nullopt : draggedLabel(*dragged);
        state.modified = modified();

        DrawingState now = stateOf(drawing.database());
        if (seen->drawing == now) return;
        const std::optional<DrawingState> before = std::exchange(seen->drawing, now);
        state.drawing = nullptr;  // written again when asked for (PageChannel::drawing)
        ++state.revision;

        // Outlines of a large drawing take a while to compute, so after a change that only
        // added labels those of the added ones are joined to the ones the page had.
        std::shared_ptr<const std::string> outlines;
        auto changes = std::make_shared<std::vector<DrawingChange>>();
        if (before && before->entities < now.entities) {
            standin::Result<std::string> added = dxf::writeAddedLabels(drawing, before->entities);
            if (added) {
                if (state.changes) {
                    const std::size_t kept = std::min(state.changes->size(), kChangesKept - 1);
                    changes->assign(state.changes->end() - static_cast<std::ptrdiff_t>(kept),
                                    state.changes->end());
                }
                auto addedOutlines = std::make_shared<std::string>(
                    outlinesJson(drawing.database(), before->entities));
                if (state.labels) {
                    outlines =
                        std::make_shared<std::string>(joinedArrays(*state.labels, *addedOutlines));
                }
                changes->push_back({state.revision,
                                    std::make_shared<std::string>(std::move(*added)),
                                    std::move(addedOutlines)});
            }
        }
        state.labels = outlines ? std::move(outlines)
                                : std::make_shared<std::string>(outlinesJson(drawing.database()));
        state.changes = std::move(changes);
    };
}

}  // namespace tvrhost

#include "page_view.h"

#include <algorithm>
#include <memory>
#include <nlohmann/json.hpp>
#include <span>
#include <tuple>
#include <utility>

#include "dxf/utf8_drawing.h"
#include "label_regions.h"
#include "plain_lines.h"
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

// The label's handle and the corners of the region a pick by point tests, as JSON for the page;
// empty for a label a pick by point cannot hit (not in model space, erased, or no outline).
std::string outlineJson(const AcDbDatabase& database, AcDbObjectId id) {
    const AcDbEntity* entity = database.peek(id);
    if (entity == nullptr || id.isErased() || !standin::inModelSpace(*entity)) return "";
    std::optional<standin::LabelOutline> outline = standin::labelOutline(*entity);
    if (!outline) return "";
    json corners = json::array();
    for (const AcGePoint3d& corner : outline->region) corners.push_back(point(corner));
    return dump({{"handle", standin::handleText(id.handle().value())},
                 {"corners", std::move(corners)}});
}

// The outlines of the labels with these ids, in their order, as a JSON array's elements.
std::string outlineElements(const AcDbDatabase& database, std::span<const AcDbObjectId> ids) {
    std::string elements;
    for (AcDbObjectId id : ids) {
        std::string outline = outlineJson(database, id);
        if (outline.empty()) continue;
        if (!elements.empty()) elements += ',';
        elements += outline;
    }
    return elements;
}

// The regions of the file's labels. Building each label reads its record, which brings the
// file's pages back into memory where they are mapped; they leave it again batch by batch.
std::shared_ptr<const std::string> fileLabelRegions(const dxf::Drawing& drawing) {
    constexpr std::size_t kBatch = 4096;
    const AcDbDatabase& database = drawing.database();
    const dxf::Document& document = drawing.document();
    std::string regions;
    regions.reserve(drawing.fileLabelCount() * kLabelRegionBytes);
    std::vector<AcDbObjectId> batch;
    for (std::size_t i = 0; i < drawing.fileLabelCount(); i += kBatch) {
        batch.clear();
        for (std::size_t k = i; k < std::min(i + kBatch, drawing.fileLabelCount()); ++k) {
            batch.push_back(database.entityAt(k));
        }
        regions += labelRegions(database, batch);
        const std::size_t read = drawing.labelRecord(batch.back()).end;
        dxf::releaseBytes(document.mapping(), document.bytes(), document.bytes().substr(0, read));
    }
    return std::make_shared<const std::string>(std::move(regions));
}

}  // namespace

PageChannel::Publisher pagePublisher(const dxf::Drawing& drawing, const standin::Session& session,
                                     std::function<bool()> modified,
                                     std::function<std::pair<bool, bool>()> undoable,
                                     std::size_t printed) {
    // What the page was last told: the output printed, and which of the labels added since
    // reading it shows. The outlines of the file's own labels, which take a while to compute for a
    // large drawing and never change, are computed once.
    struct Seen {
        std::size_t printed = 0;
        bool published = false;
        std::vector<bool> shown;  // for each entity from fileLabelCount() on
        std::shared_ptr<const std::string> fileRegions;
        std::shared_ptr<const PlainLines> lines;
    };
    auto seen = std::make_shared<Seen>();
    seen->printed = printed;
    return [&drawing, &session, modified = std::move(modified), undoable = std::move(undoable),
            seen](PageState& state) {
        const std::string& transcript = session.transcript();
        if (transcript.size() < seen->printed) seen->printed = 0;  // the transcript was cleared
        state.appendOutput(transcript.substr(seen->printed));
        seen->printed = transcript.size();

        const AcDbEntity* dragged = session.dragged();
        state.dragged = dragged == nullptr ? std::nullopt : draggedLabel(*dragged);
        state.modified = modified();
        std::tie(state.canUndo, state.canRedo) = undoable();

        const AcDbDatabase& database = drawing.database();
        const std::size_t first = drawing.fileLabelCount();
        std::vector<bool> shown(database.entityCount() - first);
        for (std::size_t i = 0; i < shown.size(); ++i) {
            shown[i] = !database.entityAt(first + i).isErased();
        }
        if (seen->published && shown == seen->shown) return;
        if (!seen->published) {
            seen->fileRegions = fileLabelRegions(drawing);
            seen->lines = std::make_shared<const PlainLines>(
                plainLines(drawing.document(), drawing.codec()));
        }
        state.lines = seen->lines;
        // What this revision shows that the one before did not (placed, or brought back by a
        // redo) and what it no longer shows (undone).
        std::vector<AcDbObjectId> added, now;
        json removed = json::array();
        for (std::size_t i = 0; i < shown.size(); ++i) {
            const bool before = i < seen->shown.size() && seen->shown[i];
            const AcDbObjectId id = database.entityAt(first + i);
            if (shown[i]) now.push_back(id);
            if (shown[i] && !before) added.push_back(id);
            if (!shown[i] && before) removed.push_back(standin::handleText(id.handle().value()));
        }
        const bool firstLook = !seen->published;
        seen->published = true;
        seen->shown = std::move(shown);
        state.drawing = nullptr;  // written again when asked for (PageChannel::drawing)
        ++state.revision;

        state.labels = {seen->fileRegions,
                        std::make_shared<const std::string>(labelRegions(database, now))};

        auto changes = std::make_shared<std::vector<DrawingChange>>();
        standin::Result<std::string> dxf = dxf::writeAddedLabels(drawing, added);
        if (!firstLook && dxf) {
            if (state.changes) {
                const std::size_t kept = std::min(state.changes->size(), kChangesKept - 1);
                changes->assign(state.changes->end() - static_cast<std::ptrdiff_t>(kept),
                                state.changes->end());
            }
            changes->push_back(
                {state.revision, std::make_shared<std::string>(dxf::utf8DrawingOf(*dxf)),
                 std::make_shared<std::string>("[" + outlineElements(database, added) + "]"),
                 std::make_shared<std::string>(dump(removed))});
        }
        state.changes = std::move(changes);
    };
}

std::function<standin::Result<DrawingBytes>()> drawingCopier(const dxf::Drawing& drawing) {
    return [&drawing]() -> standin::Result<DrawingBytes> {
        standin::Result<dxf::DrawingPieces> written = dxf::writeDrawingPieces(drawing);
        if (!written) return standin::Failure{written.error()};
        auto pieces = std::make_shared<const dxf::DrawingPieces>(std::move(*written));
        return DrawingBytes{pieces->pieces, pieces,
                            [pieces](std::string_view part) { pieces->release(part); }};
    };
}

}  // namespace tvrhost

// Writes a drawing as its file's bytes with edits: appended labels' records before the ENDSEC
// of ENTITIES and the raised $HANDSEED. Unchanged bytes are never copied into a new buffer
// when saving: the pieces go from the document's buffer to the file.
#include <algorithm>
#include <deque>
#include <unordered_map>

#include "dxf/file_replace.h"
#include "label_record.h"
#include "standin/inspect.h"
#include "standin/text.h"

namespace dxf {
namespace {

// A drawing as bytes to write: pieces in order, viewing the document or `owned`.
struct DrawingBytes {
    std::vector<std::string_view> pieces;
    std::deque<std::string> owned;  // a deque: adding never moves the strings pieces view
};

struct Edit {
    std::size_t begin;
    std::size_t end;
    std::string replacement;
};

std::string codeText(int code, bool padded) {
    std::string text = std::to_string(code);
    if (padded && text.size() < 3) text.insert(0, 3 - text.size(), ' ');
    return text;
}

std::string entityName(const AcDbEntity& entity) {
    std::string name;
    for (char16_t c : standin::dxfName(entity)) name += c < 0x80 ? static_cast<char>(c) : '?';
    return name.empty() ? "unnamed" : name;
}

// The drawing's bytes as pieces. The empty string, or what cannot be written.
std::string drawingPieces(const Drawing& d, DrawingBytes& out) {
    const Document& doc = d.document();
    const std::string_view bytes = doc.bytes();
    const std::string_view eol = doc.lineEnding();
    const bool padded =
        !doc.records().empty() && bytes.substr(doc.records()[0].begin).starts_with(' ');
    const std::vector<AcDbObjectId> ids = d.database().entityIds();
    const std::size_t fileCount = d.entityRecords().size();
    const bool drawingHasHandles = d.handseedEnd() > d.handseedBegin() || doc.largestHandle() > 0;

    std::string records;
    std::uint64_t largestNewHandle = 0;
    std::unordered_map<std::uint64_t, std::size_t> fileIndexByHandle;
    for (std::size_t i = 0; i < fileCount && ids.size() > fileCount; ++i) {
        fileIndexByHandle.emplace(ids[i].handle().value(), i);
    }
    for (std::size_t i = fileCount; i < ids.size(); ++i) {
        if (ids[i].isErased()) continue;
        const AcDbEntity* label = d.database().peek(ids[i]);
        if (!AcDbText::cast(label) && !AcDbMText::cast(label)) {
            return "the added " + entityName(*label) + " entity " +
                   standin::handleText(ids[i].handle().value()) +
                   " cannot be written: only TEXT and MTEXT labels can be added to a DXF file";
        }
        LabelSource source;
        bool hasHandle = drawingHasHandles;
        const AcDbHandle cloneSource = standin::cloneSource(*label);
        const auto found = cloneSource.isNull() ? fileIndexByHandle.end()
                                                : fileIndexByHandle.find(cloneSource.value());
        if (found != fileIndexByHandle.end()) {
            const AcDbEntity* entity = d.database().peek(ids[found->second]);
            if (entity->isA() == label->isA()) {
                source.entity = entity;
                source.groups = doc.recordGroups(d.entityRecords()[found->second]);
                source.inModelSpace = standin::inModelSpace(*entity);
                hasHandle = std::any_of(source.groups.begin(), source.groups.end(),
                                        [](const Group& g) { return g.code == 5; });
            }
        }
        std::optional<std::uint64_t> handle;
        if (hasHandle) {
            handle = ids[i].handle().value();
            largestNewHandle = std::max(largestNewHandle, *handle);
        }
        for (const auto& [code, value] : labelGroups(d, *label, source, handle)) {
            records += codeText(code, padded);
            records += eol;
            records += value;
            records += eol;
        }
    }

    std::vector<Edit> edits;
    if (largestNewHandle > 0 && largestNewHandle >= d.handseed() &&
        d.handseedEnd() > d.handseedBegin()) {
        edits.push_back({d.handseedBegin(), d.handseedEnd(), standin::handleText(largestNewHandle + 1)});
    }
    if (!records.empty()) {
        if (const Section* entities = doc.section("ENTITIES")) {
            const std::size_t at = doc.records()[entities->endsecRecord].begin;
            edits.push_back({at, at, std::move(records)});
        } else {
            // ENTITIES comes before OBJECTS and THUMBNAILIMAGE, when the drawing has them.
            const Section* after = doc.section("OBJECTS");
            if (!after) after = doc.section("THUMBNAILIMAGE");
            const std::size_t at =
                doc.records()[after ? after->sectionRecord : doc.records().size() - 1].begin;
            std::string section = codeText(0, padded) + std::string(eol) + "SECTION" +
                                  std::string(eol) + codeText(2, padded) + std::string(eol) +
                                  "ENTITIES" + std::string(eol) + records + codeText(0, padded) +
                                  std::string(eol) + "ENDSEC" + std::string(eol);
            edits.push_back({at, at, std::move(section)});
        }
    }
    std::sort(edits.begin(), edits.end(),
              [](const Edit& a, const Edit& b) { return a.begin < b.begin; });

    std::size_t copied = 0;
    for (Edit& edit : edits) {
        out.pieces.push_back(bytes.substr(copied, edit.begin - copied));
        out.owned.push_back(std::move(edit.replacement));
        out.pieces.push_back(out.owned.back());
        copied = edit.end;
    }
    out.pieces.push_back(bytes.substr(copied));
    return {};
}

}  // namespace

std::string writeDrawing(const Drawing& drawing, std::string& bytes) {
    DrawingBytes out;
    std::string error = drawingPieces(drawing, out);
    if (!error.empty()) return error;
    std::size_t size = 0;
    for (std::string_view piece : out.pieces) size += piece.size();
    bytes.clear();
    bytes.reserve(size);
    for (std::string_view piece : out.pieces) bytes += piece;
    return {};
}

std::string saveDrawing(const Drawing& drawing, const std::filesystem::path& path) {
    DrawingBytes out;
    std::string error = drawingPieces(drawing, out);
    if (error.empty()) error = replaceFile(path, out.pieces);
    return error.empty() ? error : path.string() + ": " + error;
}

}  // namespace dxf

// Writes a drawing as its file's bytes with edits: appended labels' records before the ENDSEC
// of ENTITIES and the raised $HANDSEED. Unchanged bytes are never copied into a new buffer
// when saving: the pieces go from the document's buffer to the file.
#include <algorithm>
#include <deque>
#include <span>

#include "dxf/file_replace.h"
#include "label_record.h"
#include "standin/inspect.h"
#include "standin/path_text.h"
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

// The records of labels added since reading (the erased ones left out), in the file's layout,
// and the largest handle they were given (0 when none). Fails on an added entity that is no
// label.
struct NewRecords {
    std::string records;
    std::uint64_t largestHandle = 0;
};

standin::Result<NewRecords> newLabelRecords(const Drawing& d, bool padded,
                                            std::span<const AcDbObjectId> ids) {
    const Document& doc = d.document();
    const AcDbDatabase& database = d.database();
    const std::string_view eol = doc.lineEnding();
    const bool drawingHasHandles = d.handseedEnd() > d.handseedBegin() || doc.largestHandle() > 0;

    NewRecords out;
    for (const AcDbObjectId id : ids) {
        if (id.isErased() || d.isFileLabel(id)) continue;
        const AcDbEntity* label = database.peek(id);
        if (!AcDbText::cast(label) && !AcDbMText::cast(label)) {
            return standin::Failure{
                "the added " + entityName(*label) + " entity " +
                standin::handleText(id.handle().value()) +
                " cannot be written: only TEXT and MTEXT labels can be added to a DXF file"};
        }
        LabelSource source;
        bool hasHandle = drawingHasHandles;
        const AcDbHandle cloneSource = standin::cloneSource(*label);
        const AcDbObjectId sourceId =
            cloneSource.isNull() ? AcDbObjectId() : database.idOf(cloneSource);
        if (d.isFileLabel(sourceId)) {
            const AcDbEntity* entity = database.peek(sourceId);
            if (entity != nullptr && entity->isA() == label->isA()) {
                source.entity = entity;
                source.groups = doc.recordGroups(d.labelRecord(sourceId));
                source.inModelSpace = standin::inModelSpace(*entity);
                hasHandle = std::any_of(source.groups.begin(), source.groups.end(),
                                        [](const Group& g) { return g.code == 5; });
            }
        }
        std::optional<std::uint64_t> handle;
        if (hasHandle) {
            handle = id.handle().value();
            out.largestHandle = std::max(out.largestHandle, *handle);
        }
        for (const auto& [code, value] : labelGroups(d, *label, source, handle)) {
            out.records += codeText(code, padded);
            out.records += eol;
            out.records += value;
            out.records += eol;
        }
    }
    return out;
}

// Inserts the new records before the ENDSEC of ENTITIES, or as a new ENTITIES section where the
// drawing has none: before OBJECTS and THUMBNAILIMAGE, which follow it when a drawing has them.
Edit entitiesEdit(const Document& doc, std::string records, bool padded) {
    if (const Section* entities = doc.section("ENTITIES")) {
        return {entities->endsecBegin, entities->endsecBegin, std::move(records)};
    }
    const Section* after = doc.section("OBJECTS");
    if (!after) after = doc.section("THUMBNAILIMAGE");
    const std::size_t at = after ? after->begin : doc.eofBegin();
    const std::string eol(doc.lineEnding());
    std::string section = codeText(0, padded) + eol + "SECTION" + eol + codeText(2, padded) + eol +
                          "ENTITIES" + eol + records + codeText(0, padded) + eol + "ENDSEC" + eol;
    return {at, at, std::move(section)};
}

bool paddedCodes(const Document& doc) {
    return doc.bytes().substr(doc.groupsBegin()).starts_with(' ');
}

// The section's bytes from its 0/SECTION to the end of its 0/ENDSEC; empty when there is none.
std::string_view sectionBytes(const Document& doc, std::string_view name) {
    const Section* section = doc.section(name);
    if (!section) return {};
    GroupCursor endsec(doc.bytes().substr(section->endsecBegin), 0);
    Group group;
    endsec.next(group);
    return doc.bytes().substr(section->begin,
                              section->endsecBegin + endsec.offset() - section->begin);
}

// The drawing's bytes as pieces: the document's bytes with the new records and a raised
// $HANDSEED edited in. Fails on what cannot be written.
standin::Result<DrawingBytes> drawingPieces(const Drawing& d) {
    const Document& doc = d.document();
    if (standin::Result<void> unchanged = doc.checkUnchanged(); !unchanged) {
        return standin::Failure{unchanged.error()};
    }
    const std::string_view bytes = doc.bytes();
    const bool padded = paddedCodes(doc);
    std::vector<AcDbObjectId> ids;
    for (std::size_t i = d.fileLabelCount(); i < d.database().entityCount(); ++i) {
        ids.push_back(d.database().entityAt(i));
    }
    standin::Result<NewRecords> added = newLabelRecords(d, padded, ids);
    if (!added) return standin::Failure{added.error()};

    std::vector<Edit> edits;
    const std::uint64_t largest = added->largestHandle;
    if (largest > 0 && largest >= d.handseed() && d.handseedEnd() > d.handseedBegin()) {
        // The whole group, its code line and the value line's ending as they are, so that every
        // piece is whole groups (a reader of the pieces, dxf::Utf8Drawing, reads them so).
        const std::size_t begin = bytes.rfind('\n', d.handseedBegin() - 2) + 1;
        std::size_t end = d.handseedEnd();
        if (bytes.substr(end).starts_with('\r')) ++end;
        if (bytes.substr(end).starts_with('\n')) ++end;
        edits.push_back({begin, end,
                         std::string(bytes.substr(begin, d.handseedBegin() - begin)) +
                             standin::handleText(largest + 1) +
                             std::string(bytes.substr(d.handseedEnd(), end - d.handseedEnd()))});
    }
    if (!added->records.empty()) {
        edits.push_back(entitiesEdit(doc, std::move(added->records), padded));
    }
    std::sort(edits.begin(), edits.end(),
              [](const Edit& a, const Edit& b) { return a.begin < b.begin; });

    DrawingBytes out;
    std::size_t copied = 0;
    for (Edit& edit : edits) {
        out.pieces.push_back(bytes.substr(copied, edit.begin - copied));
        out.owned.push_back(std::move(edit.replacement));
        out.pieces.push_back(out.owned.back());
        copied = edit.end;
    }
    out.pieces.push_back(bytes.substr(copied));
    return out;
}

}  // namespace

standin::Result<std::string> writeDrawing(const Drawing& drawing) {
    standin::Result<DrawingBytes> out = drawingPieces(drawing);
    if (!out) return standin::Failure{out.error()};
    std::size_t size = 0;
    for (std::string_view piece : out->pieces) size += piece.size();
    std::string bytes;
    bytes.reserve(size);
    for (std::string_view piece : out->pieces) bytes += piece;
    return bytes;
}

std::size_t DrawingPieces::size() const {
    std::size_t total = 0;
    for (std::string_view piece : pieces) total += piece.size();
    return total;
}

standin::Result<DrawingPieces> writeDrawingPieces(const Drawing& drawing) {
    standin::Result<DrawingBytes> out = drawingPieces(drawing);
    if (!out) return standin::Failure{out.error()};
    auto edits = std::make_shared<std::deque<std::string>>(std::move(out->owned));
    // Moving the deque keeps its strings where they were, so the views stay valid.
    const Document& doc = drawing.document();
    return DrawingPieces{std::move(out->pieces), doc.bytesOwner(), std::move(edits), doc.bytes(),
                         doc.mapping()};
}

standin::Result<std::string> writeAddedLabels(const Drawing& drawing,
                                              std::span<const AcDbObjectId> ids) {
    const Document& doc = drawing.document();
    if (standin::Result<void> unchanged = doc.checkUnchanged(); !unchanged) {
        return standin::Failure{unchanged.error()};
    }
    const bool padded = paddedCodes(doc);
    standin::Result<NewRecords> added = newLabelRecords(drawing, padded, ids);
    if (!added) return standin::Failure{added.error()};
    const std::string eol(doc.lineEnding());
    std::string out;
    out += sectionBytes(doc, "HEADER");
    out += sectionBytes(doc, "TABLES");
    out += codeText(0, padded) + eol + "SECTION" + eol + codeText(2, padded) + eol + "ENTITIES" +
           eol + added->records + codeText(0, padded) + eol + "ENDSEC" + eol;
    out += codeText(0, padded) + eol + "EOF" + eol;
    return out;
}

standin::Result<void> saveDrawing(const Drawing& drawing, const std::filesystem::path& path,
                                  bool backup) {
    standin::Result<DrawingBytes> out = drawingPieces(drawing);
    standin::Result<void> saved =
        out ? replaceFile(path, out->pieces,
                          {drawing.document().bytes(), drawing.document().mapping()}, backup)
            : standin::Failure{out.error()};
    if (!saved) return standin::Failure{standin::utf8Of(path) + ": " + saved.error()};
    return saved;
}

}  // namespace dxf

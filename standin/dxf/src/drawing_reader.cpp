// Reads the header, the block records and the entities of a checked document into a Drawing.
// Each entity record is tokenized once more here; only the groups of the entity's own data
// count (not those inside 102 {...} brackets, MTEXT's embedded object after group 101, or
// extended data from group 1001 on).
#include <cmath>
#include <numbers>
#include <span>
#include <unordered_map>

#include "drawing_builder.h"
#include "label_record.h"
#include "standin/inspect.h"

namespace dxf {
namespace {

// Folds only A to Z, so "*MODEL_SPACE" equals "*Model_Space", while bytes outside ASCII must match
// exactly. The length check comes first because the loop indexes both texts by the length of `a`.
bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// Strips spaces only, at both ends; a text of nothing but spaces becomes empty. The result is a
// view into the same bytes, so its offset and lifetime are those of the input.
std::string_view trimmed(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
}

// Drops the parse's own result, as integerOf and handleOf do. A caller that has to tell an absent
// group from a zero therefore keeps a separate flag, such as hasHeight.
double realOf(std::string_view text) {
    double value = 0;
    parseReal(text, value);
    return value;
}

std::int64_t integerOf(std::string_view text) {
    std::int64_t value = 0;
    parseInteger(text, value);
    return value;
}

std::uint64_t handleOf(std::string_view text) {
    std::uint64_t value = 0;
    parseHandle(text, value);
    return value;
}

// The groups of one entity that the database models.
struct EntityGroups {
    // The views here point at the group values and copy nothing, so this struct must not outlive
    // the document's bytes.
    std::string_view type;
    bool hasHandle = false;
    std::uint64_t handle = 0;
    std::uint64_t owner = 0;
    bool paperSpace = false;
    std::string_view layer = "0";
    // 256 is DXF's "by layer" colour, which holds for an entity without group 62.
    int color = 256;
    std::string_view style;
    bool hasStyle = false;
    AcGePoint3d point10;
    AcGePoint3d point11;
    // The has-flags record that a group was present, so that makeEntity can leave the entity's
    // initial value alone when it was not. This one is set by group 11 alone; groups 21 and 31
    // only fill in coordinates.
    bool has11 = false;
    double height = 0;
    bool hasHeight = false;
    double real41 = 0;
    bool has41 = false;
    double rotation = 0;
    bool hasRotation = false;
    int int71 = 0, int72 = 0, int73 = 0;
    std::string_view text;    // group 1
    std::string mtextChunks;  // MTEXT's groups 3, joined
};

// Collects the groups in one pass without building anything. `groups` must not be empty, since its
// first group gives the type. When a group repeats, the last value wins, except for the owner
// (first wins) and the MTEXT chunks (joined).
EntityGroups scanEntity(std::span<const Group> groups) {
    EntityGroups e;
    e.type = trimmed(groups[0].value);
    const bool label = e.type == "TEXT" || e.type == "MTEXT";
    const bool mtext = e.type == "MTEXT";
    bool inBrackets = false;
    bool ownerSeen = false;
    for (const Group& g : groups.subspan(1)) {
        if (g.code == 101 || g.code >= 1000) break;
        if (g.code == 102) {
            // An opening such as "{ACAD_REACTORS" starts a skipped stretch, and any other 102
            // value, normally "}", ends it.
            inBrackets = trimmed(g.value).starts_with('{');
            continue;
        }
        // Bracketed lists reuse ordinary codes. In 102 "{ACAD_REACTORS", 330 "1F", 102 "}", 330
        // "2A", the owner is 2A; without this skip the reactor's handle 1F would be taken for it.
        if (inBrackets) continue;
        switch (g.code) {
            case 5:
                e.hasHandle = true;
                e.handle = handleOf(g.value);
                continue;
            case 8:
                e.layer = g.value;
                continue;
            case 62:
                e.color = static_cast<int>(integerOf(g.value));
                continue;
            case 67:
                e.paperSpace = integerOf(g.value) != 0;
                continue;
            case 330:
                // Only the first 330 outside brackets names the owner; later ones are other
                // references and must not replace it.
                if (!ownerSeen) e.owner = handleOf(g.value);
                ownerSeen = true;
                continue;
            default:
                break;
        }
        // The codes above mean the same for every entity type. Those below depend on the type (40
        // is a circle's radius, for example), so they are read for labels only.
        if (!label) continue;
        switch (g.code) {
            case 1:
                e.text = g.value;
                break;
            case 3:
                if (mtext) e.mtextChunks += g.value;
                break;
            case 7:
                e.style = g.value;
                e.hasStyle = true;
                break;
            case 10:
                e.point10.x = realOf(g.value);
                break;
            case 20:
                e.point10.y = realOf(g.value);
                break;
            case 30:
                e.point10.z = realOf(g.value);
                break;
            case 11:
                e.point11.x = realOf(g.value);
                e.has11 = true;
                break;
            case 21:
                e.point11.y = realOf(g.value);
                break;
            case 31:
                e.point11.z = realOf(g.value);
                break;
            case 40:
                e.height = realOf(g.value);
                e.hasHeight = true;
                break;
            case 41:
                e.real41 = realOf(g.value);
                e.has41 = true;
                break;
            case 50:
                e.rotation = realOf(g.value);
                e.hasRotation = true;
                break;
            case 71:
                e.int71 = static_cast<int>(integerOf(g.value));
                break;
            case 72:
                e.int72 = static_cast<int>(integerOf(g.value));
                break;
            case 73:
                e.int73 = static_cast<int>(integerOf(g.value));
                break;
            default:
                break;
        }
    }
    return e;
}

// Builds the entity from scanned groups alone and puts it in no drawing; addEntity does that
// afterwards. `layer` comes already decoded because many entities share the same few names.
std::unique_ptr<AcDbEntity> makeEntity(const EntityGroups& e, const TextCodec& codec,
                                       const std::u16string& layer) {
    std::unique_ptr<AcDbEntity> entity;
    if (e.type == "TEXT") {
        auto text = std::make_unique<AcDbText>();
        const std::u16string value = codec.decode(e.text, false);
        text->setTextString(value.c_str());
        text->setPosition(e.point10);
        // Without group 11 the alignment point falls back to the insertion point, so it is never
        // left at the origin by accident.
        text->setAlignmentPoint(e.has11 ? e.point11 : e.point10);
        text->setHorizontalMode(static_cast<AcDb::TextHorzMode>(e.int72));
        text->setVerticalMode(static_cast<AcDb::TextVertMode>(e.int73));
        if (e.hasHeight) text->setHeight(e.height);
        // The file's angle is in degrees and the entity's in radians: 90 becomes about 1.5708.
        text->setRotation(e.rotation * std::numbers::pi / 180);
        if (e.has41) text->setWidthFactor(e.real41);
        if (e.hasStyle && e.style != "Standard")
            standin::setStyleName(*text, codec.decode(e.style, false));
        entity = std::move(text);
    } else if (e.type == "MTEXT") {
        auto mtext = std::make_unique<AcDbMText>();
        // The chunks of group 3 come before the final piece in group 1: chunks "ab" and "cd" with
        // text "ef" give "abcdef". Joining happens before decoding, so a character or escape
        // sequence split between two pieces is decoded whole.
        std::string bytes = e.mtextChunks;
        bytes += e.text;
        const std::u16string contents = codec.decode(bytes, true);
        mtext->setContents(contents.c_str());
        mtext->setLocation(e.point10);
        if (e.hasHeight) mtext->setTextHeight(e.height);
        if (e.has41) mtext->setWidth(e.real41);
        // Zero means that group 71 was absent, in which case the entity keeps its initial
        // attachment.
        if (e.int71 != 0) mtext->setAttachment(static_cast<AcDbMText::AttachmentPoint>(e.int71));
        // A direction vector takes precedence over a rotation angle when both are present. An
        // angle alone is turned into a unit vector: 30 degrees gives about (0.866, 0.5, 0).
        if (e.has11) {
            mtext->setDirection({e.point11.x, e.point11.y, e.point11.z});
        } else if (e.hasRotation) {
            const double radians = e.rotation * std::numbers::pi / 180;
            mtext->setDirection({std::cos(radians), std::sin(radians), 0});
        }
        if (e.hasStyle && e.style != "Standard")
            standin::setStyleName(*mtext, codec.decode(e.style, false));
        entity = std::move(mtext);
    } else {
        // Any other type becomes a plain entity that carries only its type name. Each byte of the
        // name is widened to one UTF-16 unit, which suits ASCII type names.
        entity = standin::makeEntity(std::u16string(e.type.begin(), e.type.end()));
    }
    standin::setLayer(*entity, layer);
    // The range is checked before the cast because a negative colour would wrap in 16 bits: -1
    // would turn into 65535. A colour out of range leaves the entity's initial one.
    if (e.color >= 0 && e.color <= 256) entity->setColorIndex(static_cast<Adesk::UInt16>(e.color));
    return entity;
}

// These records belong to the polyline or insert before them, so addEntity does not enter them as
// entities of their own.
bool isSubEntity(std::string_view type) {
    return type == "VERTEX" || type == "SEQEND" || type == "ATTRIB";
}

}  // namespace

// Builds the drawing record by record while the document is being read. Sections come in
// DXF's order (HEADER, TABLES, BLOCKS, ENTITIES), so the code page and the model space's
// owner are known before the first entity.
class DrawingReader {
  public:
    // Sets up a codec from the drawing's initial version and no code page, so that decoding works
    // even if no HEADER section arrives. readHeader replaces it.
    explicit DrawingReader(Drawing& drawing) : d_(drawing) {
        std::string ignored;
        d_.codec_ = TextCodec::forDrawing(d_.version_, {}, ignored);
    }

    // Called once per record in file order, with section_ and the block flags carrying the context
    // from one call to the next. Records in sections not named here are passed over.
    void visit(const Document& doc, std::size_t record, std::span<const Group> groups) {
        const std::string_view type = trimmed(groups[0].value);
        if (type == "SECTION") {
            section_ = groups.size() > 1 ? trimmed(groups[1].value) : std::string_view();
            if (section_ == "HEADER") readHeader(doc, groups);
        } else if (type == "ENDSEC") {
            section_ = {};
        } else if (section_ == "TABLES") {
            if (type == "BLOCK_RECORD") readBlockRecord(groups);
        } else if (section_ == "BLOCKS") {
            if (type == "BLOCK") {
                inBlock_ = true;
                // Reset for each block, so that a block without a name does not inherit the answer
                // of the block before it.
                blockIsModelSpace_ = false;
                for (const Group& g : groups) {
                    if (g.code == 2) {
                        blockIsModelSpace_ = equalsIgnoringCase(trimmed(g.value), "*Model_Space");
                    }
                }
            } else if (type == "ENDBLK") {
                inBlock_ = false;
            } else if (inBlock_) {
                addEntity(doc, record, groups, blockIsModelSpace_);
            }
        } else if (section_ == "ENTITIES") {
            addEntity(doc, record, groups, false);
        }
    }

  private:
    // The whole header is one record: group 9 names a variable, and the groups up to the next 9
    // hold its value. `variable` therefore carries over from one pass of the loop to the next.
    void readHeader(const Document& doc, std::span<const Group> groups) {
        std::string_view variable;
        std::string_view codePage;
        for (const Group& g : groups) {
            if (g.code == 9) {
                variable = trimmed(g.value);
            } else if (variable == "$ACADVER" && g.code == 1) {
                d_.version_ = std::string(trimmed(g.value));
            } else if (variable == "$DWGCODEPAGE" && g.code == 3) {
                codePage = trimmed(g.value);
            } else if (variable == "$HANDSEED" && g.code == 5) {
                d_.handseed_ = handleOf(g.value);
                // Records the byte range of the seed's value within the document. It uses the
                // untrimmed value, so the range covers any spaces around the digits.
                d_.handseedBegin_ = static_cast<std::size_t>(g.value.data() - doc.bytes().data());
                d_.handseedEnd_ = d_.handseedBegin_ + g.value.size();
            }
        }
        std::string warning;
        // Done after the loop because the codec depends on both the version and the code page,
        // whichever comes first in the header.
        d_.codec_ = TextCodec::forDrawing(d_.version_, codePage, warning);
        if (!warning.empty()) d_.warnings_.push_back(doc.name() + ": " + warning);
        // Set before any entity is added, because an entity without a handle of its own takes the
        // next one from this seed.
        d_.database_.setHandseed(AcDbHandle(d_.handseed_));
    }

    void readBlockRecord(std::span<const Group> groups) {
        std::uint64_t handle = 0;
        bool modelSpace = false;
        for (const Group& g : groups) {
            if (g.code == 5) handle = handleOf(g.value);
            if (g.code == 2) modelSpace = equalsIgnoringCase(trimmed(g.value), "*Model_Space");
        }
        // Decided after the loop, so the handle and the name may come in either order.
        if (modelSpace) d_.modelSpaceOwner_ = handle;
    }

    // Decodes each distinct layer name once and then serves it from the map. The returned
    // reference stays valid when further layers are added, since an unordered_map does not move
    // its elements on rehashing.
    const std::u16string& layerOf(std::string_view bytes) {
        auto found = layers_.find(bytes);
        if (found == layers_.end()) {
            found = layers_.emplace(bytes, d_.codec_.decode(bytes, false)).first;
        }
        return found->second;
    }

    void addEntity(const Document& doc, std::size_t record, std::span<const Group> groups,
                   bool blockIsModelSpace) {
        const EntityGroups e = scanEntity(groups);
        if (isSubEntity(e.type)) return;
        const std::u16string& layer = layerOf(e.layer);
        // Inside a block, the block's name decides. In ENTITIES, an entity is in model space
        // unless it is flagged as paper space or its owner differs from the model space's record.
        // With model space 1F, owner 1B gives false; if either handle is 0, meaning unknown, the
        // owner is not held against it.
        const bool modelSpace = inBlock_
                                    ? blockIsModelSpace
                                    : !e.paperSpace && (d_.modelSpaceOwner_ == 0 || e.owner == 0 ||
                                                        e.owner == d_.modelSpaceOwner_);
        auto entity = makeEntity(e, d_.codec_, layer);
        standin::setInModelSpace(*entity, modelSpace);
        AcDbObjectId id = d_.database_.addEntity(std::move(entity), AcDbHandle(e.handle));
        if (id.isNull()) {
            // Only a handle used twice is refused; the second entity gets one in memory.
            d_.warnings_.push_back(doc.name() + ":" + std::to_string(groups[0].line) + ": handle " +
                                   handleText(e.handle) +
                                   " is used twice; this entity gets another one in memory");
            // `entity` still holds the object despite the std::move above: addEntity takes it by
            // rvalue reference and leaves it with the caller when it refuses. Without a handle
            // argument, the next one from the seed is used.
            d_.database_.addEntity(std::move(entity));
        }
        // Notes which document record the entity came from, in the order of adding. Sub-entities
        // returned earlier, so they have no entry here.
        d_.entityRecords_.push_back(record);
    }

    Drawing& d_;
    std::string_view section_;
    bool inBlock_ = false;
    bool blockIsModelSpace_ = false;
    // Keyed by the raw bytes of the name, as views into the document, which must stay in place
    // while the reader works.
    std::unordered_map<std::string_view, std::u16string> layers_;
};

// Shared by both entry points, which differ only in how `load` obtains the bytes. Entities are
// added while `load` runs; the trailer and the largest handle are looked at only after it has
// succeeded.
ReadResult DrawingBuilder::read(
    const std::function<std::string(Document& out, const RecordVisitor& visit)>& load) {
    std::unique_ptr<Drawing> drawing(new Drawing());
    Drawing& d = *drawing;
    DrawingReader builder(d);
    std::string error = load(
        d.document_, [&](const Document& doc, std::size_t record, std::span<const Group> groups) {
            builder.visit(doc, record, groups);
        });
    // On failure the partly filled drawing is destroyed here, and the caller gets only the error.
    if (!error.empty()) return {nullptr, std::move(error)};
    const Document& doc = d.document_;
    if (!doc.trailer().empty()) {
        d.warnings_.push_back(doc.name() + ": " + std::to_string(doc.trailer().size()) +
                              " bytes after 0/EOF are not part of the drawing; they are kept "
                              "as they are");
    }
    // New entities get handles above every handle of the file.
    d.database_.setHandseed(AcDbHandle(std::max(d.handseed_, doc.largestHandle() + 1)));
    return {std::move(drawing), {}};
}

// The callback moves `bytes` and `name` out of the parameters, so it can serve only one call;
// DrawingBuilder::read makes exactly one.
ReadResult parseDrawing(std::string bytes, std::string name) {
    return DrawingBuilder::read([&](Document& out, const RecordVisitor& visit) {
        return Document::read(std::move(bytes), std::move(name), out, visit);
    });
}

ReadResult readDrawing(const std::filesystem::path& path) {
    return DrawingBuilder::read([&](Document& out, const RecordVisitor& visit) {
        return Document::readFile(path, out, visit);
    });
}

}  // namespace dxf

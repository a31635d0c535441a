// Reads the header, the block records and the entities of a checked document into a Drawing.
// Each entity record is tokenized once more here; only the groups of the entity's own data
// count (not those inside 102 {...} brackets, MTEXT's embedded object after group 101, or
// extended data from group 1001 on).
#include <cmath>
#include <fstream>
#include <numbers>
#include <sstream>

#include "drawing_builder.h"
#include "label_record.h"

namespace dxf {
namespace {

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
}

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
    std::string_view type;
    bool hasHandle = false;
    std::uint64_t handle = 0;
    std::uint64_t owner = 0;
    bool paperSpace = false;
    std::string_view layer = "0";
    int color = 256;
    std::string_view style;
    bool hasStyle = false;
    AcGePoint3d point10;
    AcGePoint3d point11;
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

EntityGroups scanEntity(const Document& document, std::size_t record) {
    EntityGroups e;
    GroupCursor cursor = document.groups(record);
    Group g;
    cursor.next(g);
    e.type = trimmed(g.value);
    const bool mtext = e.type == "MTEXT";
    bool inBrackets = false;
    bool ownerSeen = false;
    while (cursor.next(g)) {
        if (g.code == 101 || g.code >= 1000) break;
        if (g.code == 102) {
            inBrackets = trimmed(g.value).starts_with('{');
            continue;
        }
        if (inBrackets) continue;
        switch (g.code) {
            case 1:
                e.text = g.value;
                break;
            case 3:
                if (mtext) e.mtextChunks += g.value;
                break;
            case 5:
                e.hasHandle = true;
                e.handle = handleOf(g.value);
                break;
            case 7:
                e.style = g.value;
                e.hasStyle = true;
                break;
            case 8:
                e.layer = g.value;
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
            case 62:
                e.color = static_cast<int>(integerOf(g.value));
                break;
            case 67:
                e.paperSpace = integerOf(g.value) != 0;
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
            case 330:
                if (!ownerSeen) e.owner = handleOf(g.value);
                ownerSeen = true;
                break;
            default:
                break;
        }
    }
    return e;
}

std::unique_ptr<AcDbEntity> makeEntity(const EntityGroups& e, const TextCodec& codec) {
    std::unique_ptr<AcDbEntity> entity;
    if (e.type == "TEXT") {
        auto text = std::make_unique<AcDbText>();
        const std::u16string value = codec.decode(e.text, false);
        text->setTextString(value.c_str());
        text->setPosition(e.point10);
        text->setAlignmentPoint(e.has11 ? e.point11 : e.point10);
        text->setHorizontalMode(static_cast<AcDb::TextHorzMode>(e.int72));
        text->setVerticalMode(static_cast<AcDb::TextVertMode>(e.int73));
        if (e.hasHeight) text->setHeight(e.height);
        text->setRotation(e.rotation * std::numbers::pi / 180);
        if (e.has41) text->setWidthFactor(e.real41);
        if (e.hasStyle) text->setStyleName(codec.decode(e.style, false));
        entity = std::move(text);
    } else if (e.type == "MTEXT") {
        auto mtext = std::make_unique<AcDbMText>();
        std::string bytes = e.mtextChunks;
        bytes += e.text;
        const std::u16string contents = codec.decode(bytes, true);
        mtext->setContents(contents.c_str());
        mtext->setLocation(e.point10);
        if (e.hasHeight) mtext->setTextHeight(e.height);
        if (e.has41) mtext->setWidth(e.real41);
        if (e.int71 != 0) mtext->setAttachment(static_cast<AcDbMText::AttachmentPoint>(e.int71));
        if (e.has11) {
            mtext->setDirection({e.point11.x, e.point11.y, e.point11.z});
        } else if (e.hasRotation) {
            const double radians = e.rotation * std::numbers::pi / 180;
            mtext->setDirection({std::cos(radians), std::sin(radians), 0});
        }
        if (e.hasStyle) mtext->setStyleName(codec.decode(e.style, false));
        entity = std::move(mtext);
    } else {
        entity = std::make_unique<AcDbEntity>(std::u16string(e.type.begin(), e.type.end()));
    }
    entity->setLayer(codec.decode(e.layer, false));
    if (e.color >= 0 && e.color <= 256) entity->setColorIndex(static_cast<Adesk::UInt16>(e.color));
    return entity;
}

bool isSubEntity(std::string_view type) {
    return type == "VERTEX" || type == "SEQEND" || type == "ATTRIB";
}

}  // namespace

ReadResult DrawingBuilder::read(Document document) {
    std::unique_ptr<Drawing> drawing(new Drawing());
    Drawing& d = *drawing;
    d.document_ = std::move(document);
    const Document& doc = d.document_;
    const std::string_view bytes = doc.bytes();

    std::string_view codePage;
    if (const Section* header = doc.section("HEADER")) {
        std::string_view variable;
        GroupCursor cursor = doc.groups(header->sectionRecord);
        for (Group g; cursor.next(g);) {
            if (g.code == 9) {
                variable = trimmed(g.value);
            } else if (variable == "$ACADVER" && g.code == 1) {
                d.version_ = std::string(trimmed(g.value));
            } else if (variable == "$DWGCODEPAGE" && g.code == 3) {
                codePage = trimmed(g.value);
            } else if (variable == "$HANDSEED" && g.code == 5) {
                d.handseed_ = handleOf(g.value);
                d.handseedBegin_ = static_cast<std::size_t>(g.value.data() - bytes.data());
                d.handseedEnd_ = d.handseedBegin_ + g.value.size();
            }
        }
    }
    std::string warning;
    d.codec_ = TextCodec::forDrawing(d.version_, codePage, warning);
    if (!warning.empty()) d.warnings_.push_back(doc.name() + ": " + warning);
    if (!doc.trailer().empty()) {
        d.warnings_.push_back(doc.name() + ": " + std::to_string(doc.trailer().size()) +
                              " bytes after 0/EOF are not part of the drawing; they are kept "
                              "as they are");
    }

    if (const Section* tables = doc.section("TABLES")) {
        for (std::size_t r = tables->sectionRecord + 1; r < tables->endsecRecord; ++r) {
            if (doc.recordType(r) != "BLOCK_RECORD") continue;
            std::uint64_t handle = 0;
            std::string_view name;
            GroupCursor cursor = doc.groups(r);
            for (Group g; cursor.next(g);) {
                if (g.code == 5) handle = handleOf(g.value);
                if (g.code == 2) name = trimmed(g.value);
            }
            if (equalsIgnoringCase(name, "*Model_Space")) d.modelSpaceOwner_ = handle;
        }
    }

    // Handles given in memory must not take one that a later record of the file uses.
    d.database_.setHandseed(AcDbHandle(std::max(d.handseed_, doc.largestHandle() + 1)));

    const auto addEntity = [&](std::size_t record, bool inBlock, bool blockIsModelSpace) {
        const EntityGroups groups = scanEntity(doc, record);
        if (isSubEntity(groups.type)) return;
        std::unique_ptr<AcDbEntity> entity = makeEntity(groups, d.codec_);
        const bool modelSpace =
            inBlock ? blockIsModelSpace
                    : !groups.paperSpace && (d.modelSpaceOwner_ == 0 || groups.owner == 0 ||
                                             groups.owner == d.modelSpaceOwner_);
        entity->standinSetInModelSpace(modelSpace);
        AcDbHandle handle(groups.hasHandle ? groups.handle : 0);
        if (!handle.isNull() && !d.database_.idOf(handle).isNull()) {
            d.warnings_.push_back(doc.name() + ":" + std::to_string(doc.records()[record].line()) +
                                  ": handle " + handleText(groups.handle) +
                                  " is used twice; this entity gets another one in memory");
            handle = AcDbHandle();
        }
        d.database_.addEntity(std::move(entity), handle);
        d.fileEntities_.push_back({record, groups.hasHandle});
    };

    if (const Section* blocks = doc.section("BLOCKS")) {
        bool inBlock = false;
        bool blockIsModelSpace = false;
        for (std::size_t r = blocks->sectionRecord + 1; r < blocks->endsecRecord; ++r) {
            const std::string_view type = doc.recordType(r);
            if (type == "BLOCK") {
                inBlock = true;
                blockIsModelSpace = false;
                GroupCursor cursor = doc.groups(r);
                for (Group g; cursor.next(g);) {
                    if (g.code == 2)
                        blockIsModelSpace = equalsIgnoringCase(trimmed(g.value), "*Model_Space");
                }
            } else if (type == "ENDBLK") {
                inBlock = false;
            } else if (inBlock) {
                addEntity(r, true, blockIsModelSpace);
            }
        }
    }
    if (const Section* entities = doc.section("ENTITIES")) {
        for (std::size_t r = entities->sectionRecord + 1; r < entities->endsecRecord; ++r) {
            addEntity(r, false, false);
        }
    }
    return {std::move(drawing), {}};
}

ReadResult parseDrawing(std::string bytes, std::string name) {
    Document document;
    std::string error = Document::read(std::move(bytes), std::move(name), document);
    if (!error.empty()) return {nullptr, std::move(error)};
    return DrawingBuilder::read(std::move(document));
}

ReadResult readDrawing(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {nullptr, path.string() + ": cannot open the file"};
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    std::string bytes;
    if (!error) {
        bytes.resize(size);
        in.read(bytes.data(), static_cast<std::streamsize>(size));
        bytes.resize(static_cast<std::size_t>(in.gcount()));
    }
    if (error || in.bad()) return {nullptr, path.string() + ": cannot read the file"};
    return parseDrawing(std::move(bytes), path.string());
}

}  // namespace dxf

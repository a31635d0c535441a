// Reads the header, the block records and the entities of a document into a Drawing, as the
// document hands over each record it has checked.
#include <array>
#include <cmath>
#include <numbers>
#include <optional>
#include <span>
#include <unordered_map>

#include "label_record.h"
#include "standin/inspect.h"
#include "standin/text.h"

namespace dxf {
namespace {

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

// The groups of an entity that the database models, each kept in a slot as its value.
enum Slot : std::size_t {
    kHandle,
    kLayer,
    kColor,
    kPaperSpace,
    kOwner,
    kText,
    kStyle,
    kX10,
    kY10,
    kZ10,
    kX11,
    kY11,
    kZ11,
    kHeight,
    kReal41,
    kRotation,
    kInt71,
    kInt72,
    kInt73,
    kSlotCount
};

struct Field {
    int code;
    Slot slot;
    bool labelsOnly;  // the database models it for TEXT and MTEXT only
};

// Every slot keeps the last group of its code, except the owner: after the first 330 come
// the reactors and other references.
constexpr Field kFields[] = {
    {5, kHandle, false},  {8, kLayer, false},  {62, kColor, false}, {67, kPaperSpace, false},
    {330, kOwner, false}, {1, kText, true},    {7, kStyle, true},   {10, kX10, true},
    {20, kY10, true},     {30, kZ10, true},    {11, kX11, true},    {21, kY11, true},
    {31, kZ11, true},     {40, kHeight, true}, {41, kReal41, true}, {50, kRotation, true},
    {71, kInt71, true},   {72, kInt72, true},  {73, kInt73, true},
};

const Field* fieldOf(int code) {
    for (const Field& field : kFields) {
        if (field.code == code) return &field;
    }
    return nullptr;
}

struct EntityGroups {
    std::string_view type;
    std::array<std::optional<std::string_view>, kSlotCount> values;
    std::string mtextChunks;  // MTEXT's groups 3, joined

    bool has(Slot slot) const { return values[slot].has_value(); }
    double real(Slot slot, double absent = 0) const {
        return has(slot) ? realOf(*values[slot]) : absent;
    }
    int integer(Slot slot, int absent = 0) const {
        return has(slot) ? static_cast<int>(integerOf(*values[slot])) : absent;
    }
    std::uint64_t handle(Slot slot) const { return has(slot) ? handleOf(*values[slot]) : 0; }
    AcGePoint3d point(Slot x, Slot y, Slot z) const { return {real(x), real(y), real(z)}; }
};

// Only the groups of the entity's own data count: not those inside 102 {...} brackets,
// MTEXT's embedded object after group 101, or extended data from group 1001 on.
EntityGroups scanEntity(std::span<const Group> groups) {
    EntityGroups e;
    e.type = standin::trimBlanks(groups[0].value);
    const bool label = e.type == "TEXT" || e.type == "MTEXT";
    const bool mtext = e.type == "MTEXT";
    bool inBrackets = false;
    for (const Group& g : groups.subspan(1)) {
        if (g.code == 101 || g.code >= 1000) break;
        if (g.code == 102) {
            inBrackets = standin::trimBlanks(g.value).starts_with('{');
            continue;
        }
        if (inBrackets) continue;
        if (g.code == 3 && mtext) e.mtextChunks += g.value;
        const Field* field = fieldOf(g.code);
        if (!field || (field->labelsOnly && !label)) continue;
        if (field->slot == kOwner && e.has(kOwner)) continue;
        e.values[field->slot] = g.value;
    }
    return e;
}

std::unique_ptr<AcDbEntity> makeEntity(const EntityGroups& e, const TextCodec& codec,
                                       const std::u16string& layer) {
    std::unique_ptr<AcDbEntity> entity;
    if (e.type == "TEXT") {
        auto text = std::make_unique<AcDbText>();
        const std::u16string value = codec.decode(e.values[kText].value_or(""), false);
        const AcGePoint3d position = e.point(kX10, kY10, kZ10);
        text->setTextString(value.c_str());
        text->setPosition(position);
        text->setAlignmentPoint(e.has(kX11) ? e.point(kX11, kY11, kZ11) : position);
        text->setHorizontalMode(static_cast<AcDb::TextHorzMode>(e.integer(kInt72)));
        text->setVerticalMode(static_cast<AcDb::TextVertMode>(e.integer(kInt73)));
        if (e.has(kHeight)) text->setHeight(e.real(kHeight));
        text->setRotation(e.real(kRotation) * std::numbers::pi / 180);
        if (e.has(kReal41)) text->setWidthFactor(e.real(kReal41));
        if (e.has(kStyle) && *e.values[kStyle] != "Standard") {
            standin::setStyleName(*text, codec.decode(*e.values[kStyle], false));
        }
        entity = std::move(text);
    } else if (e.type == "MTEXT") {
        auto mtext = std::make_unique<AcDbMText>();
        std::string bytes = e.mtextChunks;
        bytes += e.values[kText].value_or("");
        const std::u16string contents = codec.decode(bytes, true);
        mtext->setContents(contents.c_str());
        mtext->setLocation(e.point(kX10, kY10, kZ10));
        if (e.has(kHeight)) mtext->setTextHeight(e.real(kHeight));
        if (e.has(kReal41)) mtext->setWidth(e.real(kReal41));
        if (const int attachment = e.integer(kInt71); attachment != 0) {
            mtext->setAttachment(static_cast<AcDbMText::AttachmentPoint>(attachment));
        }
        if (e.has(kX11)) {
            mtext->setDirection({e.real(kX11), e.real(kY11), e.real(kZ11)});
        } else if (e.has(kRotation)) {
            const double radians = e.real(kRotation) * std::numbers::pi / 180;
            mtext->setDirection({std::cos(radians), std::sin(radians), 0});
        }
        if (e.has(kStyle) && *e.values[kStyle] != "Standard") {
            standin::setStyleName(*mtext, codec.decode(*e.values[kStyle], false));
        }
        entity = std::move(mtext);
    } else {
        entity = standin::makeEntity(std::u16string(e.type.begin(), e.type.end()));
    }
    standin::setLayer(*entity, layer);
    if (const int color = e.integer(kColor, 256); color >= 0 && color <= 256) {
        entity->setColorIndex(static_cast<Adesk::UInt16>(color));
    }
    return entity;
}

bool isSubEntity(std::string_view type) {
    return type == "VERTEX" || type == "SEQEND" || type == "ATTRIB";
}

}  // namespace

// Builds a drawing record by record while its document is being read. Sections come in
// DXF's order (HEADER, TABLES, BLOCKS, ENTITIES), so the code page and the model space's
// owner are known before the first entity.
class DrawingReader final : public RecordVisitor {
  public:
    DrawingReader() : drawing_(new Drawing()), d_(*drawing_) {
        std::string ignored;
        d_.codec_ = TextCodec::forDrawing(d_.version_, {}, ignored);
    }

    // The document to read into, with this reader as its visitor.
    Document& document() { return d_.document_; }
    // The drawing, once its document has been read with `error` as the result.
    ReadResult finish(std::string error);

    void visitRecord(const Document& doc, std::size_t record,
                     std::span<const Group> groups) override {
        const std::string_view type = standin::trimBlanks(groups[0].value);
        if (type == "SECTION") {
            section_ =
                groups.size() > 1 ? standin::trimBlanks(groups[1].value) : std::string_view();
            if (section_ == "HEADER") readHeader(doc, groups);
        } else if (type == "ENDSEC") {
            section_ = {};
        } else if (section_ == "TABLES") {
            if (type == "BLOCK_RECORD") readBlockRecord(groups);
        } else if (section_ == "BLOCKS") {
            if (type == "BLOCK") {
                inBlock_ = true;
                blockIsModelSpace_ = false;
                for (const Group& g : groups) {
                    if (g.code == 2) {
                        blockIsModelSpace_ =
                            standin::equalsIgnoringAsciiCase(standin::trimBlanks(g.value), "*Model_Space");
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
    void readHeader(const Document& doc, std::span<const Group> groups) {
        std::string_view variable;
        std::string_view codePage;
        for (const Group& g : groups) {
            if (g.code == 9) {
                variable = standin::trimBlanks(g.value);
            } else if (variable == "$ACADVER" && g.code == 1) {
                d_.version_ = std::string(standin::trimBlanks(g.value));
            } else if (variable == "$DWGCODEPAGE" && g.code == 3) {
                codePage = standin::trimBlanks(g.value);
            } else if (variable == "$HANDSEED" && g.code == 5) {
                d_.handseed_ = handleOf(g.value);
                d_.handseedBegin_ = static_cast<std::size_t>(g.value.data() - doc.bytes().data());
                d_.handseedEnd_ = d_.handseedBegin_ + g.value.size();
            }
        }
        std::string warning;
        d_.codec_ = TextCodec::forDrawing(d_.version_, codePage, warning);
        if (!warning.empty()) d_.warnings_.push_back(doc.name() + ": " + warning);
        d_.database_.setHandseed(AcDbHandle(d_.handseed_));
    }

    void readBlockRecord(std::span<const Group> groups) {
        std::uint64_t handle = 0;
        bool modelSpace = false;
        for (const Group& g : groups) {
            if (g.code == 5) handle = handleOf(g.value);
            if (g.code == 2)
                modelSpace = standin::equalsIgnoringAsciiCase(standin::trimBlanks(g.value), "*Model_Space");
        }
        if (modelSpace) d_.modelSpaceOwner_ = handle;
    }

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
        const std::u16string& layer = layerOf(e.values[kLayer].value_or("0"));
        const std::uint64_t owner = e.handle(kOwner);
        const bool modelSpace =
            inBlock_ ? blockIsModelSpace
                     : e.integer(kPaperSpace) == 0 &&
                           (d_.modelSpaceOwner_ == 0 || owner == 0 || owner == d_.modelSpaceOwner_);
        auto entity = makeEntity(e, d_.codec_, layer);
        standin::setInModelSpace(*entity, modelSpace);
        AcDbObjectId id = d_.database_.addEntity(std::move(entity), AcDbHandle(e.handle(kHandle)));
        if (id.isNull()) {
            // Only a handle used twice is refused; the second entity gets one in memory.
            d_.warnings_.push_back(doc.name() + ":" + std::to_string(groups[0].line) + ": handle " +
                                   standin::handleText(e.handle(kHandle)) +
                                   " is used twice; this entity gets another one in memory");
            d_.database_.addEntity(std::move(entity));
        }
        d_.entityRecords_.push_back(record);
    }

    std::unique_ptr<Drawing> drawing_;
    Drawing& d_;
    std::string_view section_;
    bool inBlock_ = false;
    bool blockIsModelSpace_ = false;
    std::unordered_map<std::string_view, std::u16string> layers_;
};

ReadResult DrawingReader::finish(std::string error) {
    if (!error.empty()) return standin::Failure{std::move(error)};
    const Document& doc = d_.document_;
    if (!doc.trailer().empty()) {
        d_.warnings_.push_back(doc.name() + ": " + std::to_string(doc.trailer().size()) +
                               " bytes after 0/EOF are not part of the drawing; they are kept "
                               "as they are");
    }
    // New entities get handles above every handle of the file.
    d_.database_.setHandseed(
        AcDbHandle(std::max(d_.handseed_, AcDbDatabase::seedPast(doc.largestHandle()))));
    return std::move(drawing_);
}

ReadResult parseDrawing(std::string bytes, std::string name) {
    DrawingReader reader;
    return reader.finish(
        Document::read(std::move(bytes), std::move(name), reader.document(), &reader));
}

ReadResult readDrawing(const std::filesystem::path& path) {
    DrawingReader reader;
    return reader.finish(Document::readFile(path, reader.document(), &reader));
}

}  // namespace dxf

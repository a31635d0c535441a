// Reads the header, the block records and the labels of a document into a Drawing, as the
// document hands over each record it has checked. Only the records it needs are tokenized
// again; the other entities stay bytes of the document.
#include <array>
#include <cmath>
#include <numbers>
#include <optional>
#include <unordered_map>

#include "heap_ahead.h"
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
};

// Every slot keeps the last group of its code, except the owner: after the first 330 come
// the reactors and other references.
constexpr Field kFields[] = {
    {5, kHandle},    {8, kLayer},  {62, kColor}, {67, kPaperSpace}, {330, kOwner},
    {1, kText},      {7, kStyle},  {10, kX10},   {20, kY10},        {30, kZ10},
    {11, kX11},      {21, kY11},   {31, kZ11},   {40, kHeight},     {41, kReal41},
    {50, kRotation}, {71, kInt71}, {72, kInt72}, {73, kInt73},
};

// The field of each code up to the largest that has one, looked up directly: a label's every
// group asks.
constexpr int kLargestFieldCode = 330;
constexpr auto kFieldOfCode = [] {
    std::array<const Field*, kLargestFieldCode + 1> fields{};
    for (const Field& field : kFields) fields[field.code] = &field;
    return fields;
}();

const Field* fieldOf(int code) {
    return code >= 0 && code <= kLargestFieldCode ? kFieldOfCode[code] : nullptr;
}

bool isLabel(std::string_view type) { return type == "TEXT" || type == "MTEXT"; }

// Parts of the entity before them (a polyline's vertices, a block reference's attributes).
bool isSubEntity(std::string_view type) {
    return type == "VERTEX" || type == "SEQEND" || type == "ATTRIB";
}

// Follows which of an entity's groups are its own data: not those inside 102 {...} brackets,
// MTEXT's embedded object after group 101, or extended data from group 1000 on.
class OwnData {
  public:
    // False for a group outside the entity's own data, and for the 102 brackets themselves.
    bool takes(const Group& g) {
        if (g.code == 101 || g.code >= 1000) ended_ = true;
        if (ended_) return false;
        if (g.code == 102) {
            inBrackets_ = standin::trimBlanks(g.value).starts_with('{');
            return false;
        }
        return !inBrackets_;
    }

  private:
    bool inBrackets_ = false;
    bool ended_ = false;
};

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

// A label's groups; only those of its own data count.
EntityGroups scanLabel(GroupCursor groups, std::string_view type) {
    EntityGroups e;
    e.type = type;
    const bool mtext = type == "MTEXT";
    OwnData own;
    Group g;
    groups.next(g);
    while (groups.next(g)) {
        if (!own.takes(g)) continue;
        if (g.code == 3 && mtext) e.mtextChunks += g.value;
        const Field* field = fieldOf(g.code);
        if (!field || (field->slot == kOwner && e.has(kOwner))) continue;
        e.values[field->slot] = g.value;
    }
    return e;
}

// The label of those groups on that layer, with that style (null: Standard).
std::unique_ptr<AcDbEntity> makeLabel(const EntityGroups& e, const TextCodec& codec,
                                      const std::u16string& layer, const std::u16string* style) {
    std::unique_ptr<AcDbEntity> entity;
    if (e.type == "TEXT") {
        auto text = std::make_unique<AcDbText>();
        const AcGePoint3d position = e.point(kX10, kY10, kZ10);
        standin::setText(*text, codec.decode(e.values[kText].value_or(""), false));
        text->setPosition(position);
        text->setAlignmentPoint(e.has(kX11) ? e.point(kX11, kY11, kZ11) : position);
        text->setHorizontalMode(static_cast<AcDb::TextHorzMode>(e.integer(kInt72)));
        text->setVerticalMode(static_cast<AcDb::TextVertMode>(e.integer(kInt73)));
        if (e.has(kHeight)) text->setHeight(e.real(kHeight));
        text->setRotation(e.real(kRotation) * std::numbers::pi / 180);
        if (e.has(kReal41)) text->setWidthFactor(e.real(kReal41));
        if (style) standin::setStyleName(*text, *style);
        entity = std::move(text);
    } else if (e.type == "MTEXT") {
        auto mtext = std::make_unique<AcDbMText>();
        std::string bytes = e.mtextChunks;
        bytes += e.values[kText].value_or("");
        standin::setContents(*mtext, codec.decode(bytes, true));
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
        if (style) standin::setStyleName(*mtext, *style);
        entity = std::move(mtext);
    }
    standin::setLayer(*entity, layer);
    if (const int color = e.integer(kColor, 256); color >= 0 && color <= 256) {
        entity->setColorIndex(static_cast<Adesk::UInt16>(color));
    }
    return entity;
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
    ReadResult finish(const standin::Result<void>& read);

    void visitRecord(const Document& doc, const Record& record, std::string_view type) override {
        if (type == "SECTION") {
            section_ = doc.sections().back().name;
            if (section_ == "HEADER") readHeader(doc, record);
        } else if (type == "ENDSEC") {
            section_ = {};
        } else if (section_ == "TABLES") {
            if (type == "BLOCK_RECORD") readBlockRecord(doc.groups(record));
        } else if (section_ == "BLOCKS") {
            if (type == "BLOCK") {
                inBlock_ = true;
                blockIsModelSpace_ = false;
                GroupCursor groups = doc.groups(record);
                for (Group g; groups.next(g);) {
                    if (g.code == 2) {
                        blockIsModelSpace_ = standin::equalsIgnoringAsciiCase(
                            standin::trimBlanks(g.value), "*Model_Space");
                    }
                }
            } else if (type == "ENDBLK") {
                inBlock_ = false;
            } else if (inBlock_ && isLabel(type)) {
                addLabel(doc, record, type, blockIsModelSpace_);
            }
        } else if (section_ == "ENTITIES" && isLabel(type)) {
            addLabel(doc, record, type, false);
        }
    }

  private:
    void readHeader(const Document& doc, const Record& record) {
        std::string_view variable;
        std::string_view codePage;
        GroupCursor groups = doc.groups(record);
        for (Group g; groups.next(g);) {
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

    void readBlockRecord(GroupCursor groups) {
        std::uint64_t handle = 0;
        bool modelSpace = false;
        for (Group g; groups.next(g);) {
            if (g.code == 5) handle = handleOf(g.value);
            if (g.code == 2)
                modelSpace =
                    standin::equalsIgnoringAsciiCase(standin::trimBlanks(g.value), "*Model_Space");
        }
        if (modelSpace) d_.modelSpaceOwner_ = handle;
    }

    // A layer's or style's name, decoded once for all the labels that give it.
    const std::u16string& nameOf(std::string_view bytes) {
        auto found = names_.find(bytes);
        if (found == names_.end()) {
            found = names_.emplace(bytes, d_.codec_.decode(bytes, false)).first;
        }
        return found->second;
    }

    void addLabel(const Document& doc, const Record& record, std::string_view type,
                  bool blockIsModelSpace) {
        const EntityGroups e = scanLabel(doc.groups(record), type);
        const std::u16string& layer = nameOf(e.values[kLayer].value_or("0"));
        const std::u16string* style =
            e.has(kStyle) && *e.values[kStyle] != "Standard" ? &nameOf(*e.values[kStyle]) : nullptr;
        const std::uint64_t owner = e.handle(kOwner);
        const bool modelSpace =
            inBlock_ ? blockIsModelSpace
                     : e.integer(kPaperSpace) == 0 &&
                           (d_.modelSpaceOwner_ == 0 || owner == 0 || owner == d_.modelSpaceOwner_);
        auto entity = makeLabel(e, d_.codec_, layer, style);
        standin::setInModelSpace(*entity, modelSpace);
        AcDbObjectId id = d_.database_.addEntity(std::move(entity), AcDbHandle(e.handle(kHandle)));
        if (id.isNull()) {
            // Only a handle used twice is refused; the second entity gets one in memory.
            d_.warnings_.push_back(doc.name() + ":" + std::to_string(record.line) + ": handle " +
                                   standin::handleText(e.handle(kHandle)) +
                                   " is used twice; this entity gets another one in memory");
            d_.database_.addEntity(std::move(entity));
        }
        d_.entityRecords_.push_back(record);
        if (d_.entityRecords_.size() % kLabelsPerHeapCheck == 0) heap_.bringIn();
    }

    // Labels added between two looks at the heap's growth: fewer than fill one grow step.
    static constexpr std::size_t kLabelsPerHeapCheck = 1024;

    std::unique_ptr<Drawing> drawing_;
    Drawing& d_;
    std::string_view section_;
    bool inBlock_ = false;
    bool blockIsModelSpace_ = false;
    std::unordered_map<std::string_view, std::u16string> names_;
    HeapAhead heap_;
};

ReadResult DrawingReader::finish(const standin::Result<void>& read) {
    if (!read) return standin::Failure{read.error()};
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

std::string Drawing::FileEntities::typeOf(AcDbHandle handle) const {
    // Walking bytes that another program has rewritten since they were checked would read
    // unchecked groups, or fault on pages the file no longer has.
    if (handle.isNull() || !document_.checkUnchanged()) return {};
    for (const Section& section : document_.sections()) {
        const bool blocks = section.name == "BLOCKS";
        if (!blocks && section.name != "ENTITIES") continue;
        GroupCursor groups(
            document_.bytes().substr(section.begin, section.endsecBegin - section.begin), 0);
        // The record being read: its type, whether it is an entity the database does not
        // hold, and the handle of its own data.
        std::string_view type;
        bool outside = false;
        std::uint64_t recordHandle = 0;
        OwnData own;
        bool inBlock = false;
        for (Group g;;) {
            const bool more = groups.next(g);
            if (!more || g.code == 0) {
                if (outside && recordHandle == handle.value()) return std::string(type);
                if (!more) break;
                type = standin::trimBlanks(g.value);
                if (blocks && type == "BLOCK") inBlock = true;
                if (blocks && type == "ENDBLK") inBlock = false;
                outside = (!blocks || (inBlock && type != "BLOCK")) && type != "SECTION" &&
                          !isLabel(type) && !isSubEntity(type);
                recordHandle = 0;
                own = OwnData();
            } else if (outside && own.takes(g) && g.code == 5) {
                recordHandle = handleOf(g.value);
            }
        }
    }
    return {};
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

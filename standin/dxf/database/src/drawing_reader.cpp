// Reads the header, the block records and the labels of a document into a Drawing, as the
// document hands over each record it has checked. A label gets its id and handle at once and
// its entity when first looked at; the other entities stay bytes of the document.
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "dxf/own_data.h"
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

struct EntityGroups {
    std::string_view type;
    std::array<std::optional<std::string_view>, kSlotCount> values;
    std::vector<std::string_view> mtextChunks;  // MTEXT's groups 3
    std::size_t walked = 0;  // bytes from the record's beginning through the groups read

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

// The groups of the label whose record `groups` begins with, up to the next record; only those
// of its own data count.
EntityGroups scanLabel(GroupCursor groups) {
    EntityGroups e;
    Group g;
    groups.next(g);
    e.type = standin::trimBlanks(g.value);
    const bool mtext = e.type == "MTEXT";
    OwnData own;
    while (groups.next(g) && g.code != 0) {
        if (!own.takes(g)) continue;
        if (g.code == 3 && mtext) e.mtextChunks.push_back(g.value);
        const Field* field = fieldOf(g.code);
        if (!field || (field->slot == kOwner && e.has(kOwner))) continue;
        e.values[field->slot] = g.value;
    }
    e.walked = groups.offset();
    return e;
}

// An MTEXT's contents as stored: its chunks joined, in one buffer of their size, since the
// contents can be most of the file.
std::string contentsBytes(const EntityGroups& e) {
    const std::string_view last = e.values[kText].value_or("");
    std::size_t size = last.size();
    for (const std::string_view chunk : e.mtextChunks) size += chunk.size();
    std::string bytes;
    bytes.reserve(size);
    for (const std::string_view chunk : e.mtextChunks) bytes += chunk;
    bytes += last;
    return bytes;
}

// The label of those groups.
std::unique_ptr<AcDbEntity> makeLabel(const EntityGroups& e, const TextCodec& codec) {
    const std::u16string layer = codec.decode(e.values[kLayer].value_or("0"), false);
    const std::optional<std::u16string> style =
        e.has(kStyle) && *e.values[kStyle] != "Standard"
            ? std::optional(codec.decode(*e.values[kStyle], false))
            : std::nullopt;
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
        standin::setContents(*mtext, codec.decode(contentsBytes(e), true));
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
    // The drawing, once its document has been read with `read` as the result.
    ReadResult finish(const standin::Result<void>& read);

    void visitRecord(const Document& doc, const Record& record, std::string_view type,
                     const RecordHandle& handle) override {
        if (type == "SECTION") {
            section_ = doc.sections().back().name;
            if (section_ == "HEADER") readHeader(doc, record);
        } else if (type == "ENDSEC") {
            section_ = {};
        } else if (section_ == "TABLES") {
            if (type == "BLOCK_RECORD") readBlockRecord(doc, record);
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
                addLabel(doc, record, type, handle,
                         blockIsModelSpace_ ? Drawing::LabelPlace::kModelSpaceBlock
                                            : Drawing::LabelPlace::kOtherBlock);
            }
        } else if (section_ == "ENTITIES" && isLabel(type)) {
            addLabel(doc, record, type, handle,
                     inBlock_ ? Drawing::LabelPlace::kOtherBlock : Drawing::LabelPlace::kEntities);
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
        buildLabelsSoFar();
        d_.codec_ = TextCodec::forDrawing(d_.version_, codePage, warning);
        if (!warning.empty()) d_.warnings_.push_back(doc.name() + ": " + warning);
        d_.database_.setHandseed(AcDbHandle(d_.handseed_));
    }

    void readBlockRecord(const Document& doc, const Record& record) {
        GroupCursor groups = doc.groups(record);
        std::uint64_t handle = 0;
        bool modelSpace = false;
        for (Group g; groups.next(g);) {
            if (g.code == 5) handle = handleOf(g.value);
            if (g.code == 2)
                modelSpace =
                    standin::equalsIgnoringAsciiCase(standin::trimBlanks(g.value), "*Model_Space");
        }
        if (modelSpace && handle != d_.modelSpaceOwner_) {
            buildLabelsSoFar();
            d_.modelSpaceOwner_ = handle;
        }
    }

    // Labels are built with the code page and model space's owner that the drawing has when
    // they are first looked at. A drawing that gives either after some labels (sections out of
    // DXF's order, a second *Model_Space) has the labels before built at once, with what was
    // known when they were read.
    void buildLabelsSoFar() {
        const AcDbDatabase& database = d_.database_;
        for (std::size_t i = 0; i < database.entityCount(); ++i) {
            database.peek(database.entityAt(i));
        }
    }

    void addLabel(const Document& doc, const Record& record, std::string_view type,
                  const RecordHandle& recordHandle, Drawing::LabelPlace place) {
        const std::uint64_t handle =
            recordHandle.known ? recordHandle.value : scanLabel(doc.groups(record)).handle(kHandle);
        AcRxClass* const kind = type == "TEXT" ? AcDbText::desc() : AcDbMText::desc();
        const std::size_t key = Drawing::LabelKey{record.begin, place}.encode();
        AcDbObjectId id = d_.database_.addDeferredEntity(kind, key, AcDbHandle(handle));
        if (id.isNull()) {
            // Only a handle used twice is refused; the second entity gets one in memory.
            d_.warnings_.push_back(doc.name() + ":" + std::to_string(record.line) + ": handle " +
                                   standin::handleText(handle) +
                                   " is used twice; this entity gets another one in memory");
            id = d_.database_.addDeferredEntity(kind, key);
        }
        if (!id.isNull()) ++d_.fileLabelCount_;
    }

    std::unique_ptr<Drawing> drawing_;
    Drawing& d_;
    std::string_view section_;
    bool inBlock_ = false;
    bool blockIsModelSpace_ = false;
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

namespace {

// The record that begins at `begin`: up to the next code 0 group.
Record recordAt(const Document& document, std::size_t begin) {
    GroupCursor groups(document.bytes().substr(begin), 0);
    Group g;
    groups.next(g);
    std::size_t end = begin + groups.offset();
    while (groups.next(g) && g.code != 0) end = begin + groups.offset();
    return {begin, end, 0};
}

}  // namespace

Record Drawing::labelRecord(AcDbObjectId id) const {
    return recordAt(document_, LabelKey::decode(database_.keyOf(id)).recordBegin);
}

std::unique_ptr<AcDbEntity> Drawing::FileLabels::build(std::size_t key) const {
    const Drawing& d = drawing_;
    // The label's record is read again from the document's bytes, which must still be the
    // ones checked (as in typeOf).
    if (!d.document_.checkUnchanged()) return nullptr;
    const LabelKey label = LabelKey::decode(key);
    const EntityGroups e = scanLabel(GroupCursor(d.document_.bytes().substr(label.recordBegin), 0));
    bool modelSpace = label.place == LabelPlace::kModelSpaceBlock;
    if (label.place == LabelPlace::kEntities) {
        const std::uint64_t owner = e.handle(kOwner);
        modelSpace = e.integer(kPaperSpace) == 0 &&
                     (d.modelSpaceOwner_ == 0 || owner == 0 || owner == d.modelSpaceOwner_);
    }
    std::unique_ptr<AcDbEntity> entity = makeLabel(e, d.codec_);
    standin::setInModelSpace(*entity, modelSpace);
    const std::string_view bytes = d.document_.bytes();
    // The entity holds all it needs of its record: a label of megabytes need not keep its
    // record's pages as well (only whole pages inside it go).
    releaseBytes(d.document_.mapping(), bytes, bytes.substr(label.recordBegin, e.walked));
    constexpr std::size_t kReleaseSpan = std::size_t{4} << 20;
    const std::size_t from = std::min(label.recordBegin, releasedAt_);
    const std::size_t to = std::max(label.recordBegin, releasedAt_);
    if (to - from > kReleaseSpan) {
        releaseBytes(d.document_.mapping(), bytes, bytes.substr(from, to - from));
        releasedAt_ = label.recordBegin;
    }
    return entity;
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

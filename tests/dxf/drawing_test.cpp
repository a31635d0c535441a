#include "dxf/drawing.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "sample_drawings.h"
#include "standin/inspect.h"
#include "standin/text.h"
#include "standin/utf.h"

namespace dxf {
namespace {

// DXF text from groups written "code value|code value|...", with padded codes and LF endings.
std::string dxfOf(std::string_view groups) {
    std::string out;
    while (!groups.empty()) {
        const std::size_t bar = groups.find('|');
        const std::string_view group = groups.substr(0, bar);
        groups = bar == std::string_view::npos ? std::string_view() : groups.substr(bar + 1);
        const std::size_t space = group.find(' ');
        std::string code(group.substr(0, space));
        if (code.size() < 3) code.insert(0, 3 - code.size(), ' ');
        out += code + "\n" + std::string(group.substr(space + 1)) + "\n";
    }
    return out;
}

// The groups of a record as "code value|code value...", values trimmed of padding.
std::string dump(const Document& document, const Record& record) {
    std::string out;
    GroupCursor cursor = document.groups(record);
    for (Group g; cursor.next(g);) {
        std::string_view value = g.value;
        while (value.starts_with(' ')) value.remove_prefix(1);
        out += (out.empty() ? "" : "|") + std::to_string(g.code) + " " + std::string(value);
    }
    return out;
}

const std::string kHeader2000 =
    "0 SECTION|2 HEADER|9 $ACADVER|1 AC1015|9 $DWGCODEPAGE|3 ANSI_936|9 $HANDSEED|5 40|0 ENDSEC|"
    "0 SECTION|2 TABLES|0 TABLE|2 BLOCK_RECORD|5 1|"
    "0 BLOCK_RECORD|5 1F|330 1|100 AcDbSymbolTableRecord|100 AcDbBlockTableRecord|2 *Model_Space|"
    "0 BLOCK_RECORD|5 1B|330 1|100 AcDbSymbolTableRecord|100 AcDbBlockTableRecord|2 *Paper_Space|"
    "0 BLOCK_RECORD|5 24|330 1|100 AcDbSymbolTableRecord|100 AcDbBlockTableRecord|2 TAG|"
    "0 ENDTAB|0 ENDSEC|"
    "0 SECTION|2 BLOCKS|0 BLOCK|5 22|330 24|100 AcDbEntity|8 0|100 AcDbBlockBegin|2 TAG|"
    "0 TEXT|5 23|330 24|100 AcDbEntity|8 0|100 AcDbText|10 0.0|20 0.0|30 0.0|40 1.0|1 IN BLOCK|"
    "100 AcDbText|0 ENDBLK|5 25|330 24|100 AcDbEntity|8 0|100 AcDbBlockEnd|0 ENDSEC|";

// Model space: a justified GBK TEXT, an MTEXT in two chunks with an extension dictionary, an
// embedded object (its group 10 is not the location) and extended data, a LINE; paper space:
// a TEXT.
const std::string kDrawing2000 =
    dxfOf(kHeader2000 +
          "0 SECTION|2 ENTITIES|"
          "0 TEXT|5 2A|330 1F|100 AcDbEntity|8 \xD7\xAE\xBA\xC5|62 1|100 AcDbText|10 1.0|20 2.0|"
          "30 0.0|40 2.5|1 K1+200 \xD7\xAE|50 90.0|41 0.8|7 HZ|72 1|11 5.0|21 2.0|31 0.0|"
          "100 AcDbText|73 2|"
          "0 MTEXT|5 2B|102 {ACAD_XDICTIONARY|360 2C|102 }|330 1F|100 AcDbEntity|8 0|100 AcDbMText|"
          "10 7.0|20 8.0|30 0.0|40 3.0|41 10.0|71 5|3 {\\fSimSun;K1+|1 050\\U+4E00}|7 Standard|"
          "11 0.0|21 1.0|31 0.0|101 Embedded Object|70 1|10 99.0|1001 APP|1000 kept|"
          "0 LINE|5 2D|330 1F|100 AcDbEntity|8 0|100 AcDbLine|10 0|20 0|30 0|11 1|21 1|31 0|"
          "0 TEXT|5 2E|330 1B|100 AcDbEntity|67 1|8 0|100 AcDbText|10 3.0|20 4.0|30 0.0|40 1.0|"
          "1 PAPER|100 AcDbText|"
          "0 ENDSEC|0 EOF");

std::unique_ptr<Drawing> parse(const std::string& bytes) {
    ReadResult result = parseDrawing(bytes, "plan.dxf");
    EXPECT_EQ("", result.error());
    return result ? std::move(*result) : nullptr;
}

const AcDbEntity* entityOf(const Drawing& drawing, std::uint64_t handle) {
    return drawing.database().peek(drawing.database().idOf(AcDbHandle(handle)));
}

// Appends a copy of the entity with that handle, as the module's command does: clone, new
// text, new insertion point.
AcDbObjectId appendCopy(Drawing& drawing, std::uint64_t handle, const std::u16string& text,
                        AcGePoint3d at) {
    AcDbEntity* copy = AcDbEntity::cast(entityOf(drawing, handle)->clone());
    if (AcDbText* label = AcDbText::cast(copy)) {
        label->setTextString(text.c_str());
        label->setPosition(at);
    } else if (AcDbMText* mlabel = AcDbMText::cast(copy)) {
        mlabel->setContents(text.c_str());
        mlabel->setLocation(at);
    }
    const AcDbObjectId id = drawing.database().appendToModelSpace(copy);
    if (id.isNull()) delete copy;  // refused: still ours
    return id;
}

std::string written(const Drawing& drawing) {
    standin::Result<std::string> bytes = writeDrawing(drawing);
    EXPECT_EQ("", bytes.error());
    return bytes ? *bytes : std::string();
}

// The written drawing's last entity record and its $HANDSEED value.
std::string lastEntity(const std::string& bytes) {
    Document document;
    EXPECT_EQ("", Document::read(bytes, "written.dxf", document).error());
    const Section* entities = document.section("ENTITIES");
    if (!entities) return "no ENTITIES";
    for (const Record& record : document.records()) {
        if (record.end == entities->endsecBegin) return dump(document, record);
    }
    return "no record before ENDSEC";
}

TEST(DrawingTest, ReadsLabelsWithTheirProperties) {
    auto drawing = parse(kDrawing2000);
    ASSERT_TRUE(drawing);
    EXPECT_EQ("AC1015", drawing->version());
    EXPECT_EQ("CP936", drawing->codec().charset());
    EXPECT_EQ(0x1Fu, drawing->modelSpaceOwner());
    // The labels; the LINE stays bytes of the file.
    EXPECT_EQ(4u, drawing->database().entityIds().size());

    const AcDbText* text = AcDbText::cast(entityOf(*drawing, 0x2A));
    ASSERT_NE(nullptr, text);
    EXPECT_EQ(u"K1+200 桩", standin::text(*text));
    EXPECT_EQ(u"桩号", standin::layer(*text));
    EXPECT_EQ(1, text->colorIndex());
    EXPECT_EQ(1.0, text->position().x);
    EXPECT_EQ(5.0, text->alignmentPoint().x);
    EXPECT_EQ(AcDb::kTextCenter, text->horizontalMode());
    EXPECT_EQ(AcDb::kTextVertMid, text->verticalMode());
    EXPECT_EQ(2.5, text->height());
    EXPECT_NEAR(M_PI / 2, text->rotation(), 1e-15);
    EXPECT_EQ(0.8, text->widthFactor());
    EXPECT_EQ(u"HZ", standin::styleName(*text));
    EXPECT_TRUE(standin::inModelSpace(*text));

    const AcDbMText* mtext = AcDbMText::cast(entityOf(*drawing, 0x2B));
    ASSERT_NE(nullptr, mtext);
    EXPECT_EQ(u"{\\fSimSun;K1+050一}", standin::contents(*mtext));
    EXPECT_EQ(7.0, mtext->location().x);
    EXPECT_EQ(3.0, mtext->textHeight());
    EXPECT_EQ(10.0, mtext->width());
    EXPECT_EQ(AcDbMText::kMiddleCenter, mtext->attachment());
    EXPECT_EQ(1.0, mtext->direction().y);

    EXPECT_EQ(nullptr, entityOf(*drawing, 0x2D));
    EXPECT_FALSE(standin::inModelSpace(*entityOf(*drawing, 0x2E)));
    EXPECT_FALSE(standin::inModelSpace(*entityOf(*drawing, 0x23)));
    // New entities get handles above every handle of the file.
    EXPECT_EQ(0x40u, drawing->database().handseed().value());
}

TEST(DrawingTest, NamesTheEntitiesOutsideTheDatabaseByHandle) {
    std::string header = kHeader2000;
    header.insert(header.find("0 ENDBLK"),
                  "0 CIRCLE|5 26|330 24|100 AcDbEntity|8 0|100 AcDbCircle|10 0|20 0|30 0|40 1|");
    const auto drawing = parse(
        dxfOf(header +
              "0 SECTION|2 ENTITIES|"
              "0 TEXT|5 2A|100 AcDbEntity|8 0|100 AcDbText|10 1|20 2|30 0|40 1|1 K1|100 AcDbText|"
              "0 line|5 2D|102 {ACAD_REACTORS|5 2F|102 }|100 AcDbEntity|8 0|100 AcDbLine|10 0|20 0|"
              "30 0|11 1|21 1|31 0|1001 APP|1005 30|"
              "0 INSERT|5 30|100 AcDbEntity|8 0|100 AcDbBlockReference|66 1|2 TAG|10 0|20 0|30 0|"
              "0 ATTRIB|5 31|100 AcDbEntity|8 0|100 AcDbText|10 0|20 0|30 0|40 1|1 A|"
              "100 AcDbAttribute|2 T|70 0|0 SEQEND|5 32|100 AcDbEntity|8 0|"
              "0 ENDSEC|0 EOF"));
    ASSERT_NE(nullptr, drawing);
    const struct {
        std::uint64_t handle;
        std::string type;
    } rows[] = {
        {0x2D, "line"}, {0x30, "INSERT"}, {0x26, "CIRCLE"},  // as the file names them
        {0x2A, ""},                                          // a label: in the database
        {0x2F, ""},                                          // inside the reactor brackets
        {0x31, ""},     {0x32, ""},                          // sub-entities
        {0x22, ""},     {0x25, ""},                          // a block's begin and end
        {0x1F, ""},     {0x99, ""},       {0, ""},           // a table entry; none; null
    };
    for (const auto& row : rows) {
        EXPECT_EQ(row.type, drawing->database().outsideEntityType(AcDbHandle(row.handle)))
            << std::hex << row.handle;
    }
}

TEST(DrawingTest, WritesAnUnchangedDrawingByteForByte) {
    auto drawing = parse(kDrawing2000);
    EXPECT_EQ(kDrawing2000, written(*drawing));
}

TEST(DrawingTest, WritesACopiedTextWithNewHandleTextAndPoints) {
    auto drawing = parse(kDrawing2000);
    const AcDbObjectId id = appendCopy(*drawing, 0x2A, u"150.50 桩", {11, 12, 0});
    ASSERT_EQ(0x40u, id.handle().value());
    const std::string bytes = written(*drawing);
    // The justified copy's alignment point moves with its position; all else is unchanged.
    const std::string record =
        "0 TEXT|5 40|330 1F|100 AcDbEntity|8 \xD7\xAE\xBA\xC5|62 1|100 AcDbText|10 11.0|20 12.0|"
        "30 0.0|40 2.5|1 150.50 \xD7\xAE|50 90.0|41 0.8|7 HZ|72 1|11 15.0|21 12.0|31 0.0|"
        "100 AcDbText|73 2";
    EXPECT_EQ(record, lastEntity(bytes));
    std::string expected = kDrawing2000;
    expected.replace(expected.find("$HANDSEED\n  5\n40"), 16, "$HANDSEED\n  5\n41");
    expected.insert(expected.rfind("  0\nENDSEC\n"), dxfOf(record));
    EXPECT_EQ(expected, bytes);
}

TEST(DrawingTest, WritesTheLabelsAddedFromAnEntityOnAsAFileOfTheirOwn) {
    auto drawing = parse(kDrawing2000);
    const std::size_t fileCount = drawing->entityRecords().size();
    appendCopy(*drawing, 0x2A, u"1", {11, 12, 0});
    appendCopy(*drawing, 0x2B, u"2", {1, 2, 0});
    // The header and the tables as they are, then only the labels asked for.
    const std::string frame = kHeader2000.substr(0, kHeader2000.find("0 SECTION|2 BLOCKS"));
    const std::string second =
        "0 MTEXT|5 41|330 1F|100 AcDbEntity|8 0|100 AcDbMText|10 1.0|20 2.0|30 0.0|40 3.0|"
        "41 10.0|71 5|1 2|7 Standard|11 0.0|21 1.0|31 0.0|1001 APP|1000 kept|";
    standin::Result<std::string> last = writeAddedLabels(*drawing, fileCount + 1);
    ASSERT_EQ("", last.error());
    EXPECT_EQ(dxfOf(frame + "0 SECTION|2 ENTITIES|" + second + "0 ENDSEC|0 EOF"), *last);

    standin::Result<std::string> both = writeAddedLabels(*drawing, fileCount);
    ASSERT_EQ("", both.error());
    auto reread = parse(*both);
    ASSERT_TRUE(reread);
    ASSERT_EQ(2u, reread->database().entityIds().size());
    EXPECT_EQ(lastEntity(written(*drawing)), lastEntity(*both));

    auto* line = standin::makeEntity(u"LINE").release();
    drawing->database().appendToModelSpace(line);
    EXPECT_NE("", writeAddedLabels(*drawing, fileCount + 2).error());
}

TEST(DrawingTest, HandlesNeverWrapAndTheSavedSeedIsNeverZero) {
    const struct {
        const char* what;
        std::string from;  // replaced in kHeader2000
        std::string to;
        std::uint64_t copied;  // the copy's handle, 0 when no handle is left
        const char* savedSeed;
    } rows[] = {
        {"$HANDSEED at the last handle", "$HANDSEED|5 40", "$HANDSEED|5 FFFFFFFFFFFFFFFE",
         0xFFFFFFFFFFFFFFFE, "FFFFFFFFFFFFFFFF"},
        {"$HANDSEED at the end", "$HANDSEED|5 40", "$HANDSEED|5 FFFFFFFFFFFFFFFF", 0,
         "FFFFFFFFFFFFFFFF"},
        {"a table entry at the largest handle", "BLOCK_RECORD|5 24|",
         "BLOCK_RECORD|5 FFFFFFFFFFFFFFFF|", 0, "40"},
    };
    for (const auto& row : rows) {
        std::string header = kHeader2000;
        header.replace(header.find(row.from), row.from.size(), row.to);
        auto drawing =
            parse(dxfOf(header + "0 SECTION|2 ENTITIES|0 TEXT|5 2A|330 1F|100 AcDbEntity|"
                                 "8 0|100 AcDbText|10 1|20 2|30 0|40 1|1 K1|0 ENDSEC|0 EOF"));
        const AcDbObjectId first = appendCopy(*drawing, 0x2A, u"1", {0, 0, 0});
        EXPECT_EQ(row.copied, first.handle().value()) << row.what;
        EXPECT_TRUE(appendCopy(*drawing, 0x2A, u"2", {0, 0, 0}).isNull()) << row.what;
        const std::string bytes = written(*drawing);
        EXPECT_NE(std::string::npos,
                  bytes.find("$HANDSEED\n  5\n" + std::string(row.savedSeed) + "\n"))
            << row.what;
        auto reread = parse(bytes);
        EXPECT_FALSE(reread->database().hasHandleLeft()) << row.what;
    }
}

TEST(DrawingTest, WritesACopiedMTextInChunksWithoutTheSourcesDictionary) {
    auto drawing = parse(kDrawing2000);
    std::u16string contents;
    for (int i = 0; i < 100; ++i) contents += u"桩";  // 200 bytes in GBK
    contents += u"\\P" + std::u16string(60, u'x') + u"😀";
    appendCopy(*drawing, 0x2B, contents, {1, 2, 3});
    const std::string record = lastEntity(written(*drawing));
    std::string gbk;
    for (int i = 0; i < 100; ++i) gbk += "\xD7\xAE";
    EXPECT_EQ(
        "0 MTEXT|5 40|330 1F|100 AcDbEntity|8 0|100 AcDbMText|10 1.0|20 2.0|30 3.0|40 3.0|"
        "41 10.0|71 5|3 " +
            gbk + "\\P" + std::string(48, 'x') + "|1 " + std::string(12, 'x') +
            "\\U+D83D\\U+DE00|7 Standard|11 0.0|21 1.0|31 0.0|"
            "1001 APP|1000 kept",
        record);
}

TEST(DrawingTest, MovesCopiesOfPaperSpaceAndBlockLabelsToModelSpace) {
    for (std::uint64_t source : {0x2E, 0x23}) {
        auto drawing = parse(kDrawing2000);
        appendCopy(*drawing, source, u"1", {0, 0, 0});
        const std::string record = lastEntity(written(*drawing));
        EXPECT_TRUE(record.starts_with("0 TEXT|5 40|330 1F|100 AcDbEntity|8 0|100 AcDbText|"))
            << record;
        EXPECT_EQ(std::string::npos, record.find("|67 ")) << record;
    }
}

TEST(DrawingTest, WritesALabelThatIsNoCloneFromItsProperties) {
    auto drawing = parse(kDrawing2000);
    auto* label = new AcDbText();
    label->setTextString(u"NEW");
    label->setPosition({1, 2, 0});
    standin::setLayer(*label, u"L");
    drawing->database().appendToModelSpace(label);
    EXPECT_EQ(
        "0 TEXT|5 40|330 1F|100 AcDbEntity|8 L|100 AcDbText|10 1.0|20 2.0|30 0.0|40 2.5|"
        "1 NEW|50 0.0|41 1.0|7 Standard|72 0|100 AcDbText|73 0",
        lastEntity(written(*drawing)));

    auto* line = standin::makeEntity(u"LINE").release();
    drawing->database().appendToModelSpace(line);
    EXPECT_EQ(
        "the added LINE entity 41 cannot be written: only TEXT and MTEXT labels can be "
        "added to a DXF file",
        writeDrawing(*drawing).error());
}

TEST(DrawingTest, AddsAnEntitiesSectionBeforeObjectsWhenTheDrawingHasNone) {
    const std::string drawingText =
        dxfOf(kHeader2000 + "0 SECTION|2 OBJECTS|0 DICTIONARY|5 C|0 ENDSEC|0 EOF");
    auto drawing = parse(drawingText);
    auto* label = new AcDbMText();
    label->setContents(u"K1");
    drawing->database().appendToModelSpace(label);
    const std::string bytes = written(*drawing);
    const std::string section = dxfOf(
        "0 SECTION|2 ENTITIES|0 MTEXT|5 40|330 1F|100 AcDbEntity|8 0|100 AcDbMText|10 0.0|"
        "20 0.0|30 0.0|40 2.5|41 0.0|71      1|1 K1|7 Standard|11 1.0|21 0.0|31 0.0|0 ENDSEC|");
    std::string expected = drawingText;
    expected.replace(expected.find("$HANDSEED\n  5\n40"), 16, "$HANDSEED\n  5\n41");
    expected.insert(expected.find("  0\nSECTION\n  2\nOBJECTS"), section);
    EXPECT_EQ(expected, bytes);
}

TEST(DrawingTest, KeepsR12DrawingsWithoutHandlesWithoutHandles) {
    const std::string r12 = dxfOf(
        "0 SECTION|2 HEADER|9 $ACADVER|1 AC1009|0 ENDSEC|0 SECTION|2 ENTITIES|"
        "0 TEXT|8 0|10 1.0|20 2.0|30 0.0|40 2.5|1 K1+\\U+00C4\xC4|0 ENDSEC|0 EOF");
    auto drawing = parse(r12);
    const auto ids = drawing->database().entityIds();
    ASSERT_EQ(1u, ids.size());
    EXPECT_FALSE(ids[0].handle().isNull());  // in memory, for picking
    EXPECT_EQ(u"K1+ÄÄ", standin::text(*AcDbText::cast(drawing->database().peek(ids[0]))));
    EXPECT_EQ(r12, written(*drawing));

    appendCopy(*drawing, ids[0].handle().value(), u"5桩", {3, 4, 0});
    const std::string bytes = written(*drawing);
    EXPECT_EQ("0 TEXT|8 0|10 3.0|20 4.0|30 0.0|40 2.5|1 5\\U+6869", lastEntity(bytes));
    EXPECT_EQ(std::string::npos, bytes.find("$HANDSEED"));
}

TEST(DrawingTest, WritesTheFilesLineEndingsAndKeepsTrashAfterEof) {
    std::string crlf;
    for (char c : kDrawing2000) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    crlf += "trash\r\n";
    auto drawing = parse(crlf);
    ASSERT_EQ(1u, drawing->warnings().size());
    EXPECT_EQ(
        "plan.dxf: 7 bytes after 0/EOF are not part of the drawing; they are kept as they "
        "are",
        drawing->warnings()[0]);
    EXPECT_EQ(crlf, written(*drawing));
    appendCopy(*drawing, 0x2A, u"1", {0, 0, 0});
    const std::string bytes = written(*drawing);
    EXPECT_NE(std::string::npos, bytes.find("\r\n  0\r\nTEXT\r\n  5\r\n40\r\n"));
    EXPECT_EQ(std::string::npos, bytes.find("0\nTEXT"));
    EXPECT_TRUE(bytes.ends_with("EOF\r\ntrash\r\n"));
}

// A scratch folder, removed with what it holds.
class ScratchFolder {
  public:
    ScratchFolder() {
        std::string name = (std::filesystem::temp_directory_path() / "tvr_save_XXXXXX").string();
        if (mkdtemp(name.data()) != nullptr) path_ = name;
    }
    ~ScratchFolder() { std::filesystem::remove_all(path_); }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }
    // The names in the folder, sorted: what a save leaves behind shows here.
    std::string names() const {
        std::vector<std::string> found;
        for (const auto& entry : std::filesystem::directory_iterator(path_)) {
            found.push_back(entry.path().filename().string());
        }
        std::sort(found.begin(), found.end());
        std::string out;
        for (const std::string& name : found) out += (out.empty() ? "" : " ") + name;
        return out;
    }

  private:
    std::filesystem::path path_;
};

TEST(DrawingTest, SavesWholeOrNotAtAll) {
    namespace fs = std::filesystem;
    ScratchFolder folder;
    auto drawing = parse(kDrawing2000);
    appendCopy(*drawing, 0x2A, u"1", {0, 0, 0});
    const std::string expected = written(*drawing);

    // Over an existing file: replaced whole, its permissions kept, no temporary file left.
    const fs::path target = folder / "plan.dxf";
    { std::ofstream(target) << "old"; }
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ("", saveDrawing(*drawing, target).error());
    EXPECT_EQ(expected, testing::readFile(target));
    EXPECT_EQ(fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read,
              fs::status(target).permissions() & fs::perms::all);
    EXPECT_EQ("plan.dxf", folder.names());

    // Failures say why and leave what was there.
    const fs::path nowhere = folder / "missing" / "plan.dxf";
    EXPECT_EQ(
        nowhere.string() + ": cannot create a temporary file beside it: No such file or directory",
        saveDrawing(*drawing, nowhere).error());
    drawing->database().appendToModelSpace(standin::makeEntity(u"CIRCLE").release());
    EXPECT_EQ(target.string() +
                  ": the added CIRCLE entity 41 cannot be written: only TEXT and "
                  "MTEXT labels can be added to a DXF file",
              saveDrawing(*drawing, target).error());
    EXPECT_EQ(expected, testing::readFile(target));
    EXPECT_EQ("plan.dxf", folder.names());
}

// Only a regular file is replaced; symbolic links lead to the file they name and stay links.
TEST(DrawingTest, SavesOnlyOverRegularFilesThroughSymbolicLinks) {
    namespace fs = std::filesystem;
    auto drawing = parse(kDrawing2000);
    const std::string saved = written(*drawing);
    const struct {
        const char* what;
        std::vector<std::pair<std::string, std::string>> links;  // name, what it points to
        const char* save;                                        // the path saved to
        const char* error;   // after "PATH: ", empty when it saves
        const char* result;  // the file that then holds the drawing
    } rows[] = {
        {"a folder", {}, "folder", "it is a folder; only a regular file is replaced", ""},
        {"a FIFO",
         {},
         "pipe",
         "it is a FIFO (named pipe), not a regular file; only a regular "
         "file is replaced",
         ""},
        {"a socket",
         {},
         "socket",
         "it is a socket, not a regular file; only a regular file is "
         "replaced",
         ""},
        {"a link to a FIFO",
         {{"link", "pipe"}},
         "link",
         "it is a FIFO (named pipe), not a regular file; only a regular file is replaced",
         ""},
        {"a link loop", {{"a", "b"}, {"b", "a"}}, "a", "its symbolic links form a loop", ""},
        {"a link to itself", {{"self", "self"}}, "self", "its symbolic links form a loop", ""},
        {"a link to a file", {{"link", "plan.dxf"}}, "link", "", "plan.dxf"},
        {"a chain of links", {{"a", "b"}, {"b", "folder/../plan.dxf"}}, "a", "", "plan.dxf"},
        {"a dangling link", {{"link", "new.dxf"}}, "link", "", "new.dxf"},
        {"a dangling link into a folder",
         {{"link", "folder/new.dxf"}},
         "link",
         "",
         "folder/new.dxf"},
        {"an absolute dangling link", {{"link", "ABS/new.dxf"}}, "link", "", "new.dxf"},
        {"a new file", {}, "new.dxf", "", "new.dxf"},
    };
    for (const auto& row : rows) {
        ScratchFolder folder;
        { std::ofstream(folder / "plan.dxf") << "old"; }
        fs::permissions(folder / "plan.dxf", fs::perms::owner_read | fs::perms::owner_write);
        fs::create_directory(folder / "folder");
        ASSERT_EQ(0, mkfifo((folder / "pipe").c_str(), 0600));
        const int listening = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::string socketPath = (folder / "socket").string();
        ASSERT_LT(socketPath.size(), sizeof address.sun_path);
        socketPath.copy(address.sun_path, socketPath.size());
        ASSERT_EQ(0, bind(listening, reinterpret_cast<sockaddr*>(&address), sizeof address));
        for (const auto& [name, to] : row.links) {
            std::string pointsTo = to;
            if (pointsTo.starts_with("ABS/")) pointsTo = (folder / pointsTo.substr(4)).string();
            fs::create_symlink(pointsTo, folder / name);
        }
        const std::string before = folder.names();
        const fs::path path = folder / row.save;
        if (*row.error) {
            EXPECT_EQ(path.string() + ": " + row.error, saveDrawing(*drawing, path).error())
                << row.what;
            EXPECT_EQ(before, folder.names()) << row.what;
            EXPECT_TRUE(fs::is_fifo(folder / "pipe")) << row.what;
            EXPECT_TRUE(fs::is_socket(folder / "socket")) << row.what;
            EXPECT_TRUE(fs::is_directory(folder / "folder")) << row.what;
        } else {
            EXPECT_EQ("", saveDrawing(*drawing, path).error()) << row.what;
            EXPECT_EQ(saved, testing::readFile(folder / row.result)) << row.what;
            for (const auto& link : row.links) {
                EXPECT_TRUE(fs::is_symlink(folder / link.first)) << row.what;
            }
            if (std::string(row.result) == "plan.dxf") {
                EXPECT_EQ(fs::perms::owner_read | fs::perms::owner_write,
                          fs::status(folder / "plan.dxf").permissions() & fs::perms::all)
                    << row.what;
            }
        }
        close(listening);
    }
}

// The temporary name fits wherever the target's name fits: names of the longest length save,
// new or over an existing file, and leave nothing else behind.
TEST(DrawingTest, SavesUnderTheLongestNames) {
    namespace fs = std::filesystem;
    auto drawing = parse(kDrawing2000);
    const std::string saved = written(*drawing);
    ScratchFolder folder;
    const long nameMax = pathconf(folder.path().c_str(), _PC_NAME_MAX);
    ASSERT_GT(nameMax, 20);
    for (std::size_t length :
         {std::size_t(nameMax) - 16, std::size_t(nameMax) - 1, std::size_t(nameMax)}) {
        const std::string name = std::string(length - 4, 'n') + ".dxf";
        EXPECT_EQ("", saveDrawing(*drawing, folder / name).error()) << length << " bytes, new";
        EXPECT_EQ("", saveDrawing(*drawing, folder / name).error()) << length << " bytes, existing";
        EXPECT_EQ(saved, testing::readFile(folder / name)) << length;
        EXPECT_EQ(name, folder.names()) << length;
        fs::remove(folder / name);
    }
}

// A save that is killed leaves the old file or the new one, and nothing else; SIGINT and
// SIGTERM wait for the save to end. The child saves again and again; it is signalled while it
// holds the temporary file open (seen in /proc), so every signal lands inside a save.
TEST(DrawingTest, InterruptedSavesLeaveNothingBehind) {
    namespace fs = std::filesystem;
    if (!fs::exists("/proc/self/fd")) GTEST_SKIP() << "needs /proc to see the saving child's files";
    // Large enough that a save takes a while: labels with a long text.
    std::string many = kHeader2000 + "0 SECTION|2 ENTITIES|";
    for (int i = 0; i < 20000; ++i) {
        many += "0 TEXT|5 " + std::to_string(100000 + i) +
                "|330 1F|100 AcDbEntity|8 0|100 AcDbText|"
                "10 1|20 2|30 0|40 1|1 K1+" +
                std::string(80, '0') + "|";
    }
    auto drawing = parse(dxfOf(many + "0 ENDSEC|0 EOF"));
    const std::string saved = written(*drawing);
    for (int signal : {SIGKILL, SIGKILL, SIGKILL, SIGTERM, SIGINT}) {
        ScratchFolder folder;
        const fs::path target = folder / "plan.dxf";
        { std::ofstream(target) << "old"; }
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (;;) {
                if (!saveDrawing(*drawing, target)) _exit(1);
            }
        }
        // Waits until the child has a file of the folder open other than the folder itself.
        const fs::path descriptors = "/proc/" + std::to_string(child) + "/fd";
        bool seen = false;
        for (int look = 0; look < 200000 && !seen; ++look) {
            std::error_code ignored;
            for (const auto& entry : fs::directory_iterator(descriptors, ignored)) {
                const std::string open = fs::read_symlink(entry.path(), ignored).string();
                if (open.starts_with(folder.path().string() + "/")) seen = true;
            }
        }
        EXPECT_TRUE(seen) << "the child never saved";
        kill(child, signal);
        int status = 0;
        ASSERT_EQ(child, waitpid(child, &status, 0));
        EXPECT_TRUE(WIFSIGNALED(status)) << signal;
        EXPECT_EQ("plan.dxf", folder.names()) << "signal " << signal;
        const std::string content = testing::readFile(target);
        EXPECT_TRUE(content == saved || (signal == SIGKILL && content == "old"))
            << "signal " << signal << ": " << content.size() << " bytes";
    }
}

TEST(DrawingTest, RefusesAFileThatCannotBeRead) {
    EXPECT_EQ("/nonexistent/plan.dxf: cannot open the file: No such file or directory",
              readDrawing("/nonexistent/plan.dxf").error());
    EXPECT_EQ("/tmp: cannot read the file: it is a folder", readDrawing("/tmp").error());
    ReadResult result =
        parseDrawing("  0\nSECTION\n  2\nENTITIES\n  0\nTEXT\n 10\n1.2.3\n", "plan.dxf");
    EXPECT_FALSE(result);
    EXPECT_EQ("plan.dxf:8: group 10 needs a number, got '1.2.3'", result.error());
}

// The document's check and the reader agree on blanks: a section or entity name with tabs or
// spaces around it is still that section or entity, and a coordinate too small for a double
// reads as 0.
TEST(DrawingTest, ReadsNamesWithBlanksAroundAndTinyNumbers) {
    for (const char* entities : {"\tENTITIES", " ENTITIES\t", "ENTITIES "}) {
        for (const char* text : {"TEXT", "\tTEXT", "TEXT\t "}) {
            const std::string where = std::string(entities) + "/" + text;
            auto drawing = parse(dxfOf(std::string("0 SECTION|2 ") + entities + "|0 " + text +
                                       "|5 2A|8 0|10 1e-400|20 -2e-999|30 0|40 1|1 K1+200|"
                                       "0 ENDSEC|0 EOF"));
            const auto* label = AcDbText::cast(entityOf(*drawing, 0x2A));
            ASSERT_NE(nullptr, label) << where;
            EXPECT_EQ(u"K1+200", standin::text(*label)) << where;
            EXPECT_EQ(0.0, label->position().x) << where;
            EXPECT_EQ(0.0, label->position().y) << where;
        }
    }
}

TEST(DrawingTest, ReadsEverySampleDrawingListsItsLabelsAndWritesItBackUnchanged) {
    const struct {
        const char* file;
        std::size_t texts;
        std::size_t mtexts;
        const char16_t* someText;
    } expected[] = {
        {"ezdxf_ASCII_R12.dxf", 1, 0, u"ABCÄÜÖαβγ"},
        {"ezdxf_R12_with_trash_beyond_EOF.dxf", 0, 0, nullptr},
        {"ezdxf_mtext_complex_inline_codes.dxf", 0, 8, nullptr},
        {"ezdxf_text_alignments.dxf", 16, 0, u"MIDDLE_CENTER"},
        {"viewer_dxf_1.dxf", 5, 35, u"{\\fSimHei|b1|i0|c134|p49;茶室绿化总平面图}"},
    };
    const auto paths = testing::sampleDrawings();
    ASSERT_EQ(std::size(expected), paths.size());
    for (std::size_t i = 0; i < paths.size(); ++i) {
        ASSERT_EQ(expected[i].file, paths[i].filename().string());
        const std::string bytes = testing::readFile(paths[i]);
        ReadResult result = readDrawing(paths[i]);
        ASSERT_TRUE(result) << result.error();
        const Drawing& drawing = **result;
        std::size_t texts = 0, mtexts = 0;
        bool found = expected[i].someText == nullptr;
        std::string listing;
        for (AcDbObjectId id : drawing.database().entityIds()) {
            const AcDbEntity* entity = drawing.database().peek(id);
            std::u16string shown;
            if (const AcDbText* text = AcDbText::cast(entity)) {
                ++texts;
                shown = standin::text(*text);
            } else if (const AcDbMText* mtext = AcDbMText::cast(entity)) {
                ++mtexts;
                shown = standin::contents(*mtext);
            } else {
                continue;
            }
            found = found || shown == expected[i].someText;
            listing +=
                standin::handleText(id.handle().value()) + " " + standin::toUtf8(shown) + "\n";
        }
        EXPECT_EQ(expected[i].texts, texts) << paths[i] << "\n" << listing;
        EXPECT_EQ(expected[i].mtexts, mtexts) << paths[i] << "\n" << listing;
        EXPECT_TRUE(found) << paths[i] << "\n" << listing;
        EXPECT_TRUE(written(drawing) == bytes) << paths[i] << " was not written back unchanged";
    }
}

}  // namespace
}  // namespace dxf

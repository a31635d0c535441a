/*
 * Checks the path from DXF bytes to a database of TEXT and MTEXT labels and back to bytes. A
 * typical test parses a drawing given in the short "code value|code value" form, looks labels up
 * by handle or adds one to model space, writes the drawing, and compares the bytes or the last
 * entity with a literal. Two rules run through the tests: what was not added or changed comes back
 * byte for byte, and added labels take handles from the seed on, which is 40 in the shared header
 * and moves up in the written file. Handles are hexadecimal in these texts.
 */
#include "dxf/drawing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "sample_drawings.h"
#include "standin/inspect.h"
#include "standin/text.h"
#include "standin/utf.h"
#include "test_drawings.h"

namespace dxf {
namespace {

using testing::appendCopy;
using testing::dxfOf;
using testing::entityOf;
using testing::kDrawing2000;
using testing::kHeader2000;
using testing::parse;
using testing::written;

// The groups of a record as "code value|code value...", values trimmed of padding.
std::string dump(const Document& document, const Record& record) {
    std::string out;
    GroupCursor cursor = document.groups(record);
    for (Group g; cursor.next(g);) {
        // Integers may be padded on the left, so a padded 1 and a plain 1 look alike here.
        // Trailing blanks stay, as they can belong to a text.
        std::string_view value = g.value;
        while (value.starts_with(' ')) value.remove_prefix(1);
        out += (out.empty() ? "" : "|") + std::to_string(g.code) + " " + std::string(value);
    }
    return out;
}

// The written drawing's last entity record and its $HANDSEED value.
std::string lastEntity(const std::string& bytes) {
    Document document;
    EXPECT_EQ("", Document::read(bytes, "written.dxf", document).error());
    const Section* entities = document.section("ENTITIES");
    if (!entities) return "no ENTITIES";
    for (const Record& record : document.records()) {
        // Records follow each other without a gap, so the last entity is the one that ends where
        // ENDSEC begins. In a section without entities that is the 0/SECTION record itself.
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
    // Group 50 holds 90 degrees and the database holds radians; the conversion is why this is
    // compared with a tolerance.
    EXPECT_NEAR(std::numbers::pi / 2, text->rotation(), 1e-15);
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
    // 2E lies in paper space and 23 inside a block. Both are in the database as labels all the
    // same, and count among the four above.
    EXPECT_FALSE(standin::inModelSpace(*entityOf(*drawing, 0x2E)));
    EXPECT_FALSE(standin::inModelSpace(*entityOf(*drawing, 0x23)));
    // New entities get handles above every handle of the file.
    EXPECT_EQ(0x40u, drawing->database().handseed().value());
}

// A label's handle is the group 5 of its own data wherever it stands (not one inside 102
// brackets or after group 101; the last of two); a handle used twice gets one in memory. A
// drawing that gives its code page and model space's owner only after some labels has those
// labels as they were read, though they are built later.
TEST(DrawingTest, GivesLabelsTheirOwnHandlesAndWhatWasKnownWhenTheyWereRead) {
    // D7 AE is the GBK form of U+6869, but this label stands before the header that names the code
    // page, and before the tables that make 1F the owner of model space.
    const std::string early = "0 TEXT|5 20|330 1B|8 0|10 0|20 0|30 0|40 1|1 \xD7\xAE|";
    const auto drawing = parse(
        dxfOf("0 SECTION|2 ENTITIES|" + early + "0 ENDSEC|" + kHeader2000 +
              "0 SECTION|2 ENTITIES|"
              "0 TEXT|330 1F|5 2A|8 0|10 0|20 0|30 0|40 1|1 after owner|"
              "0 TEXT|102 {ACAD_REACTORS|5 2F|102 }|5 2B|8 0|10 0|20 0|30 0|40 1|1 after brackets|"
              "0 TEXT|5 2C|8 0|5 2D|10 0|20 0|30 0|40 1|1 second of two|"
              "0 MTEXT|5 2E|8 0|10 0|20 0|30 0|40 1|1 embedded|101 Embedded Object|5 30|"
              "0 TEXT|5 2A|8 0|10 0|20 0|30 0|40 1|1 used twice|"
              "0 ENDSEC|0 EOF"));
    ASSERT_NE(nullptr, drawing);
    // The 2F inside the brackets and the 30 after group 101 are passed over. 2C is not in the list
    // because the later group 5 of that label wins and makes it 2D. The second label with 2A gets
    // 40, the value of $HANDSEED.
    const struct {
        std::uint64_t handle;
        std::u16string text;
    } rows[] = {{0x2A, u"after owner"},
                {0x2B, u"after brackets"},
                {0x2D, u"second of two"},
                {0x2E, u"embedded"},
                {0x40, u"used twice"}};
    for (const auto& row : rows) {
        const AcDbEntity* label = entityOf(*drawing, row.handle);
        ASSERT_NE(nullptr, label) << std::hex << row.handle;
        const AcDbText* text = AcDbText::cast(label);
        const AcDbMText* mtext = AcDbMText::cast(label);
        EXPECT_EQ(row.text, text ? standin::text(*text) : standin::contents(*mtext));
    }
    EXPECT_EQ(nullptr, entityOf(*drawing, 0x2C));
    ASSERT_EQ(1u, drawing->warnings().size());
    EXPECT_EQ("plan.dxf:231: handle 2A is used twice; this entity gets another one in memory",
              drawing->warnings()[0]);

    // Read before the header and the tables: in the code page and model space of none.
    const auto alone = parse(dxfOf("0 SECTION|2 ENTITIES|" + early + "0 ENDSEC|0 EOF"));
    const auto* first = AcDbText::cast(entityOf(*drawing, 0x20));
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(standin::text(*AcDbText::cast(entityOf(*alone, 0x20))), standin::text(*first));
    EXPECT_NE(u"\u6869", standin::text(*first));
    // Its owner 1B is not 1F, yet it counts as being in model space, since no owner was known when
    // it was read.
    EXPECT_TRUE(standin::inModelSpace(*first));
    EXPECT_EQ("CP936", drawing->codec().charset());
    EXPECT_EQ(0x1Fu, drawing->modelSpaceOwner());
}

TEST(DrawingTest, NamesTheEntitiesOutsideTheDatabaseByHandle) {
    std::string header = kHeader2000;
    // Goes before the first ENDBLK, so the circle is inside a block definition; an entity there
    // must be found by its handle like one in ENTITIES.
    header.insert(header.find("0 ENDBLK"),
                  "0 CIRCLE|5 26|330 24|100 AcDbEntity|8 0|100 AcDbCircle|10 0|20 0|30 0|40 1|");
    // The INSERT says with 66 1 that attributes follow, so ATTRIB 31 and SEQEND 32 are parts of
    // it. The 1005 30 in the line's extended data refers to another entity and must not be taken
    // for the line's own handle.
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
        // An empty string means that the handle belongs to no outside entity, whether it is a
        // label, a part, a table entry or unused.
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
    // x goes from 1 to 11, a shift of 10, so the alignment point's x must go from 5 to 15 in the
    // record below. Left where it was, it would hold the justified text in its old place.
    const AcDbObjectId id = appendCopy(*drawing, 0x2A, u"150.50 桩", {11, 12, 0});
    ASSERT_EQ(0x40u, id.handle().value());
    const std::string bytes = written(*drawing);
    // The justified copy's alignment point moves with its position; all else is unchanged.
    const std::string record =
        "0 TEXT|5 40|330 1F|100 AcDbEntity|8 \xD7\xAE\xBA\xC5|62 1|100 AcDbText|10 11.0|20 12.0|"
        "30 0.0|40 2.5|1 150.50 \xD7\xAE|50 90.0|41 0.8|7 HZ|72 1|11 15.0|21 12.0|31 0.0|"
        "100 AcDbText|73 2";
    EXPECT_EQ(record, lastEntity(bytes));
    // The expected file is the source with two edits: the seed raised from 40 to 41, and one
    // record before the last ENDSEC. The 16 is the length of the searched text: $HANDSEED with its
    // line end is 10, the padded code with its own is 4, the value 2.
    std::string expected = kDrawing2000;
    expected.replace(expected.find("$HANDSEED\n  5\n40"), 16, "$HANDSEED\n  5\n41");
    expected.insert(expected.rfind("  0\nENDSEC\n"), dxfOf(record));
    EXPECT_EQ(expected, bytes);
}

TEST(DrawingTest, WritesTheLabelsAddedFromAnEntityOnAsAFileOfTheirOwn) {
    auto drawing = parse(kDrawing2000);
    // Taken before the copies are added. The file's labels come first in entityIds, so dropping
    // this many ids leaves the added ones.
    const std::size_t fileCount = drawing->fileLabelCount();
    const auto from = [&drawing](std::size_t first) {
        std::vector<AcDbObjectId> ids = drawing->database().entityIds();
        ids.erase(ids.begin(), ids.begin() + static_cast<std::ptrdiff_t>(first));
        return ids;
    };
    appendCopy(*drawing, 0x2A, u"1", {11, 12, 0});
    appendCopy(*drawing, 0x2B, u"2", {1, 2, 0});
    // The header and the tables as they are, then only the labels asked for.
    const std::string frame = kHeader2000.substr(0, kHeader2000.find("0 SECTION|2 BLOCKS"));
    const std::string second =
        "0 MTEXT|5 41|330 1F|100 AcDbEntity|8 0|100 AcDbMText|10 1.0|20 2.0|30 0.0|40 3.0|"
        "41 10.0|71 5|1 2|7 Standard|11 0.0|21 1.0|31 0.0|1001 APP|1000 kept|";
    // Skips the first copy as well: handle 40 is left out and the file holds 41 alone.
    standin::Result<std::string> last = writeAddedLabels(*drawing, from(fileCount + 1));
    ASSERT_EQ("", last.error());
    EXPECT_EQ(dxfOf(frame + "0 SECTION|2 ENTITIES|" + second + "0 ENDSEC|0 EOF"), *last);

    standin::Result<std::string> both = writeAddedLabels(*drawing, from(fileCount));
    ASSERT_EQ("", both.error());
    auto reread = parse(*both);
    ASSERT_TRUE(reread);
    ASSERT_EQ(2u, reread->database().entityIds().size());
    EXPECT_EQ(lastEntity(written(*drawing)), lastEntity(*both));

    auto* line = standin::makeEntity(u"LINE").release();
    drawing->database().appendToModelSpace(line);
    // The ids from here on hold just the LINE, the third entity added, and a type that is no label
    // makes the call fail.
    EXPECT_NE("", writeAddedLabels(*drawing, from(fileCount + 2)).error());
}

TEST(DrawingTest, HandlesNeverWrapAndTheSavedSeedIsNeverZero) {
    // Row one hands out FFFFFFFFFFFFFFFE and then saves the largest value, where one more step
    // would overflow to 0. Row two starts at that value and gives no handle at all. In row three
    // the seed is 40, but a table entry already uses the largest handle, so nothing is left above
    // it and the seed is saved as it was.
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
        // In each row the second copy finds no handle, and its id is null rather than one already
        // in use.
        EXPECT_TRUE(appendCopy(*drawing, 0x2A, u"2", {0, 0, 0}).isNull()) << row.what;
        const std::string bytes = written(*drawing);
        EXPECT_NE(std::string::npos,
                  bytes.find("$HANDSEED\n  5\n" + std::string(row.savedSeed) + "\n"))
            << row.what;
        // The state must survive a save: read again, the written file still has no handle to give.
        auto reread = parse(bytes);
        EXPECT_FALSE(reread->database().hasHandleLeft()) << row.what;
    }
}

TEST(DrawingTest, WritesACopiedMTextInChunksWithoutTheSourcesDictionary) {
    auto drawing = parse(kDrawing2000);
    // Sized for the chunks expected below: 100 characters at 2 bytes make 200, the two bytes of \P
    // make 202, and 48 of the 60 x fill group 3 up to 250 bytes. The other 12 go to the closing
    // group 1.
    std::u16string contents;
    for (int i = 0; i < 100; ++i) contents += u"桩";  // 200 bytes in GBK
    contents += u"\\P" + std::u16string(60, u'x') + u"😀";
    appendCopy(*drawing, 0x2B, contents, {1, 2, 3});
    const std::string record = lastEntity(written(*drawing));
    std::string gbk;
    for (int i = 0; i < 100; ++i) gbk += "\xD7\xAE";
    // The emoji has no GBK form, so it is written as two escapes, one per UTF-16 half, D83D and
    // DE00. The extended data under 1001 is copied along.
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
        // Group 67 marks paper space. Copied along, it would contradict the owner 1F.
        EXPECT_EQ(std::string::npos, record.find("|67 ")) << record;
    }
}

TEST(DrawingTest, WritesALabelThatIsNoCloneFromItsProperties) {
    auto drawing = parse(kDrawing2000);
    // A label made from nothing has no source record to follow, so the groups come from its
    // properties; those not set here appear with defaults, such as height 2.5 and style Standard.
    auto* label = new AcDbText();
    label->setTextString(ACRX_T("NEW"));
    label->setPosition({1, 2, 0});
    standin::setLayer(*label, u"L");
    drawing->database().appendToModelSpace(label);
    EXPECT_EQ(
        "0 TEXT|5 40|330 1F|100 AcDbEntity|8 L|100 AcDbText|10 1.0|20 2.0|30 0.0|40 2.5|"
        "1 NEW|50 0.0|41 1.0|7 Standard|72 0|100 AcDbText|73 0",
        lastEntity(written(*drawing)));

    // The label above took 40, hence 41 in the message. One entity that cannot be written fails
    // the whole write instead of being left out.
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
    label->setContents(ACRX_T("K1"));
    drawing->database().appendToModelSpace(label);
    const std::string bytes = written(*drawing);
    // Compared as raw bytes, not through dump, so padding counts: the integer of group 71 is set
    // right in six columns.
    const std::string section = dxfOf(
        "0 SECTION|2 ENTITIES|0 MTEXT|5 40|330 1F|100 AcDbEntity|8 0|100 AcDbMText|10 0.0|"
        "20 0.0|30 0.0|40 2.5|41 0.0|71      1|1 K1|7 Standard|11 1.0|21 0.0|31 0.0|0 ENDSEC|");
    std::string expected = drawingText;
    expected.replace(expected.find("$HANDSEED\n  5\n40"), 16, "$HANDSEED\n  5\n41");
    expected.insert(expected.find("  0\nSECTION\n  2\nOBJECTS"), section);
    EXPECT_EQ(expected, bytes);
}

TEST(DrawingTest, KeepsR12DrawingsWithoutHandlesWithoutHandles) {
    // The text holds the same letter twice, once as an escape and once as the byte C4, and both
    // read as Ä.
    const std::string r12 = dxfOf(
        "0 SECTION|2 HEADER|9 $ACADVER|1 AC1009|0 ENDSEC|0 SECTION|2 ENTITIES|"
        "0 TEXT|8 0|10 1.0|20 2.0|30 0.0|40 2.5|1 K1+\\U+00C4\xC4|0 ENDSEC|0 EOF");
    auto drawing = parse(r12);
    const auto ids = drawing->database().entityIds();
    ASSERT_EQ(1u, ids.size());
    EXPECT_FALSE(ids[0].handle().isNull());  // in memory, for picking
    EXPECT_EQ(u"K1+ÄÄ", standin::text(*AcDbText::cast(drawing->database().peek(ids[0]))));
    // The handle made up for use in memory must not get into the file.
    EXPECT_EQ(r12, written(*drawing));

    appendCopy(*drawing, ids[0].handle().value(), u"5桩", {3, 4, 0});
    const std::string bytes = written(*drawing);
    // The copy has no group 5 and no owner, as its source has none. U+6869 is not in this
    // drawing's code page, so it is written as an escape.
    EXPECT_EQ("0 TEXT|8 0|10 3.0|20 4.0|30 0.0|40 2.5|1 5\\U+6869", lastEntity(bytes));
    EXPECT_EQ(std::string::npos, bytes.find("$HANDSEED"));
}

TEST(DrawingTest, WritesTheFilesLineEndingsAndKeepsTrashAfterEof) {
    std::string crlf;
    for (char c : kDrawing2000) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    // Five letters and CRLF make the 7 bytes that the warning counts.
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
    // A bare LF after the code would show that added groups do not take the file's line ending.
    EXPECT_EQ(std::string::npos, bytes.find("0\nTEXT"));
    EXPECT_TRUE(bytes.ends_with("EOF\r\ntrash\r\n"));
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
            // A tiny negative number may read as -0.0, which this comparison accepts as 0.
            EXPECT_EQ(0.0, label->position().y) << where;
        }
    }
}

TEST(DrawingTest, ReadsEverySampleDrawingListsItsLabelsAndWritesItBackUnchanged) {
    // Rows are matched to the sample paths by index, so they must stand in the order
    // sampleDrawings returns. someText is one label text that must be present, or null when none
    // is looked for.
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
        // Starts true when there is no text to look for. The || below then stops before it
        // compares a string with a null pointer.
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
        // Compares inside EXPECT_TRUE so that a mismatch prints the path and not two whole
        // drawings.
        EXPECT_TRUE(written(drawing) == bytes) << paths[i] << " was not written back unchanged";
    }
}

}  // namespace
}  // namespace dxf

#include "dxf/utf8_drawing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dxf/decoded_groups.h"
#include "dxf/drawing.h"
#include "standin/database.h"
#include "standin/drawn_text.h"
#include "standin/inspect.h"
#include "standin/utf.h"

namespace dxf {
namespace {

std::string drawingOf(std::string_view version, std::string_view codePage,
                      std::string_view entities) {
    std::string out = "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\n" + std::string(version) + "\n";
    if (!codePage.empty()) out += "9\n$DWGCODEPAGE\n3\n" + std::string(codePage) + "\n";
    return out + "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n" + std::string(entities) +
           "0\nENDSEC\n0\nEOF\n";
}

std::string textOf(std::string_view value) {
    return "0\nTEXT\n8\n0\n10\n0\n20\n0\n40\n1\n1\n" + std::string(value) + "\n";
}

// What a viewer takes as each label's text: group 1 of a TEXT, groups 3 and 1 of an MTEXT.
std::vector<std::string> labelTexts(std::string_view bytes) {
    std::vector<std::string> texts;
    GroupCursor groups(bytes, 1);
    std::string_view type;
    for (Group g; groups.next(g);) {
        if (g.code == 0) {
            type = g.value;
            if (type == "TEXT" || type == "MTEXT") texts.emplace_back();
        } else if ((type == "TEXT" && g.code == 1) ||
                   (type == "MTEXT" && (g.code == 1 || g.code == 3))) {
            texts.back() += g.value;
        }
    }
    return texts;
}

TEST(DrawnTextTest, ReadsPercentCodes) {
    const struct {
        std::u16string stored;
        std::u16string drawn;
    } cases[] = {
        {u"K1+200", u"K1+200"},
        {u"%%c50 90%%d %%p0.5 %%C%%D%%P", u"∅50 90° ±0.5 ∅°±"},
        {u"100%%% %%o%%uover%%O%%U", u"100% over"},
        {u"%%176 %%065%%177", u"° A±"},
        // Not codes: too few digits, numbers that draw nothing, other letters, a lone %.
        {u"%%17 %%031 %%128 %%999 %%x 5% %%", u"%%17 %%031 %%128 %%999 %%x 5% %%"},
        // Read from the left: %%% is one percent sign, and what follows it is text.
        {u"%%%%d %%%%%d", u"%%d %°"},
    };
    for (const auto& row : cases) {
        EXPECT_EQ(row.drawn, standin::drawnText(row.stored)) << standin::toUtf8(row.stored);
    }
}

// The same label saved in each code page the host reads, and in UTF-8: drawn the same.
TEST(Utf8DrawingTest, DrawsEveryCodePagesTextAsUtf8) {
    const struct {
        const char* version;
        const char* codePage;
        std::string value;
        std::string drawn;
    } cases[] = {
        {"AC1015", "ANSI_936", "K1+200 \xD7\xAE\xBA\xC5", "K1+200 桩号"},
        {"AC1015", "ANSI_950", "\xBC\xCE\xB8\xB9", "樁號"},
        {"AC1015", "ANSI_932", "\x83\x65\x83\x58\x83\x67", "テスト"},
        {"AC1015", "ANSI_949", "\xC7\xD1", "한"},
        {"AC1015", "ANSI_874", "\xA1\xA2", "กข"},
        {"AC1015", "ANSI_1250", "\x8A\xE8", "Šč"},
        {"AC1015", "ANSI_1251", "\xCF\xF0\xE8", "При"},
        {"AC1015", "ANSI_1252", "\xC4\x80", "Ä€"},
        {"AC1015", "ANSI_1253", "\xE1\xE2", "αβ"},
        {"AC1015", "ANSI_1254", "\xFE\xF0", "şğ"},
        {"AC1015", "ANSI_1255", "\xE0", "א"},
        {"AC1015", "ANSI_1256", "\xC7", "ا"},
        {"AC1015", "ANSI_1257", "\xE0", "ą"},
        {"AC1015", "ANSI_1258", "\xE0", "à"},
        {"AC1009", "", "\xC4", "Ä"},
        // From R2007 on, UTF-8 whatever the header says.
        {"AC1024", "ANSI_936", "K1+200 \xE6\xA1\xA9\xE5\x8F\xB7", "K1+200 桩号"},
        {"AC1032", "", "\xE6\xA1\xA9 bad \xFF", "桩 bad \xEF\xBF\xBD"},
        // Escapes, decoded once: the escape of a backslash does not start another.
        {"AC1015", "ANSI_936", "\\U+6869\\U+53F7 \\U+005CU+0041", "桩号 \\U+0041"},
        {"AC1015", "ANSI_936", "\\U+0025\\U+0025d %%%d", "° %d"},
        {"AC1015", "ANSI_936", "\\u+6869 \\U+68", "\\u+6869 \\U+68"},
        // A line break or tab written as an escape would end the value's line.
        {"AC1024", "", "a\\U+000Ab\\U+0009c", "a b c"},
        {"AC1015", "ANSI_1252", "%%c100 %%p%%176", "∅100 ±°"},
    };
    for (const auto& row : cases) {
        const std::string drawing = drawingOf(row.version, row.codePage, textOf(row.value));
        EXPECT_EQ(std::vector<std::string>{row.drawn}, labelTexts(utf8DrawingOf(drawing)))
            << row.version << " " << row.codePage << " " << row.value;
    }
}

TEST(Utf8DrawingTest, JoinsMTextPiecesAsTheHostDoes) {
    const struct {
        std::string groups;  // an MTEXT's groups after its type
        std::string drawn;
    } cases[] = {
        // A GBK character cut between two pieces is one character.
        {"3\nK1+\xD7\n3\n\xAE\xBA\n1\n\xC5 %%d\n", "K1+桩号 °"},
        // \\U+ is an escaped backslash and text; \P stays a paragraph code.
        {"1\n\\\\U+0041\\P\\U+0041\n", "\\\\U+0041\\PA"},
        // Only the last own group 1 counts; extended data is no part of the contents and keeps
        // its own groups.
        {"1\nold\n3\nnew \n1\n\xD7\xAE\n1001\nAPP\n1000\n\xBA\xC5\n", "new 桩"},
    };
    for (const auto& row : cases) {
        const std::string drawing = drawingOf("AC1015", "ANSI_936", "0\nMTEXT\n" + row.groups);
        const std::string utf8 = utf8DrawingOf(drawing);
        EXPECT_EQ(std::vector<std::string>{row.drawn}, labelTexts(utf8)) << row.groups;
    }
    const std::string utf8 = utf8DrawingOf(drawingOf("AC1015", "ANSI_936", "0\nMTEXT\n" +
                                                                            cases[2].groups));
    EXPECT_NE(std::string::npos, utf8.find("1001\nAPP\n1000\n号\n")) << utf8;
}

// What the page draws is what the host reads: the label's text in the database, as drawn.
TEST(Utf8DrawingTest, DrawsTheTextTheHostReads) {
    const std::string drawing = drawingOf(
        "AC1015", "ANSI_936",
        textOf("K1+\\U+0032\xD7\xAE%%d") + "0\nMTEXT\n8\n0\n10\n0\n20\n0\n40\n1\n3\nK2+\xD7\n1\n" +
            "\xAE{\\C1;\\U+0031}\n");
    ReadResult read = parseDrawing(drawing, "plan.dxf");
    ASSERT_TRUE(read) << read.error();
    const AcDbDatabase& database = (*read)->database();
    ASSERT_EQ(2u, database.entityCount());
    const std::vector<std::string> drawn = labelTexts(utf8DrawingOf(drawing));
    ASSERT_EQ(2u, drawn.size());
    const auto* text = dynamic_cast<const AcDbText*>(database.peek(database.entityAt(0)));
    const auto* mtext = dynamic_cast<const AcDbMText*>(database.peek(database.entityAt(1)));
    ASSERT_TRUE(text && mtext);
    const std::u16string stored[] = {standin::text(*text), standin::contents(*mtext)};
    EXPECT_EQ(u"K1+2桩%%d", stored[0]);
    EXPECT_EQ(standin::toUtf8(standin::drawnText(stored[0])), drawn[0]);
    EXPECT_EQ(u"K2+桩{\\C1;1}", stored[1]);
    EXPECT_EQ(standin::toUtf8(stored[1]), drawn[1]);
}

TEST(Utf8DrawingTest, KeepsEveryOtherByteAndComesInPieces) {
    // Line endings, a byte order mark, numbers as written, the header's code page and the bytes
    // after 0/EOF all stay.
    std::string drawing = "\xEF\xBB\xBF" + drawingOf("AC1015", "ANSI_936", textOf("\xD7\xAE")) +
                          "trash";
    for (std::size_t at = drawing.find('\n'); at != std::string::npos;
         at = drawing.find('\n', at + 2)) {
        drawing.insert(at, "\r");
    }
    std::string expected = drawing;
    expected.replace(expected.find("\xD7\xAE"), 2, "桩");
    EXPECT_EQ(expected, utf8DrawingOf(drawing));

    // Many labels: pieces of about kPieceSize, together the whole.
    std::string labels;
    for (int i = 0; i < 20000; ++i) labels += textOf(i % 2 ? "K1+200" : "\xD7\xAE");
    drawing = drawingOf("AC1015", "ANSI_936", labels);
    Utf8Drawing pieces(drawing);
    std::string joined;
    std::size_t count = 0;
    for (std::string_view piece = pieces.next(); !piece.empty(); piece = pieces.next()) {
        EXPECT_LE(piece.size(), Utf8Drawing::kPieceSize + 64);
        joined += piece;
        ++count;
    }
    EXPECT_GT(count, 3u);
    EXPECT_EQ(utf8DrawingOf(drawing), joined);
    EXPECT_EQ(drawing.size() + 10000, joined.size());  // each 桩: two bytes in GBK, three in UTF-8

    // The same drawing in pieces of whole groups, the header cut after its code page, gives the
    // same, whatever piece a group and its MTEXT's groups are in.
    drawing = drawingOf("AC1015", "ANSI_936",
                        textOf("\xD7\xAE") + "0\nMTEXT\n3\n\xD7\n1\n\xAE%%d\n" + textOf("K1"));
    const std::size_t cuts[] = {drawing.find("0\nENDSEC"), drawing.find("0\nMTEXT"),
                                drawing.rfind("0\nTEXT"), drawing.size()};
    std::vector<std::string_view> parts;
    for (std::size_t at = 0; const std::size_t cut : cuts) {
        parts.push_back(std::string_view(drawing).substr(at, cut - at));
        at = cut;
    }
    parts.insert(parts.begin() + 2, std::string_view());
    Utf8Drawing inParts(parts);
    joined.clear();
    for (std::string_view piece = inParts.next(); !piece.empty(); piece = inParts.next()) {
        joined += piece;
    }
    EXPECT_EQ(utf8DrawingOf(drawing), joined);
    EXPECT_EQ((std::vector<std::string>{"桩", "桩°", "K1"}), labelTexts(joined));
}

TEST(DecodedGroupsTest, GivesStoredTextsAndTheirLines) {
    const std::string drawing =
        drawingOf("AC1015", "ANSI_936", textOf("%%d\xD7\xAE") + "0\nLAYER\n2\n\xBA\xC5\n");
    DecodedGroups groups(drawing, TextForm::kStored);
    std::vector<std::string> decoded;
    for (DecodedGroup group; groups.next(group);) {
        if (!group.decoded) continue;
        decoded.push_back(std::string(group.value) + " <- " + std::string(group.lines));
    }
    EXPECT_EQ((std::vector<std::string>{"%%d桩 <- 1\n%%d\xD7\xAE\n", "号 <- 2\n\xBA\xC5\n"}),
              decoded);
    EXPECT_EQ(drawing.size(), groups.offset());
}

}  // namespace
}  // namespace dxf

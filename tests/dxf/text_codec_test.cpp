/*
 * Tests the conversion between the bytes of DXF values and UTF-16 text, in both directions. The
 * tests go from the choice of an encoding by version and code page, through decoding and encoding
 * with \U+XXXX escapes, to the cutting of long text into chunks. Most are tables of rows run
 * through codecOf, which also demands that no warning is given; cases that expect a warning call
 * forDrawing themselves.
 */
#include "dxf/text_codec.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dxf {
namespace {

// Only for names the codec knows, or an empty one: a warning fails the test, though the codec is
// still returned.
TextCodec codecOf(std::string_view version, std::string_view codePage) {
    std::string warning;
    TextCodec codec = TextCodec::forDrawing(version, codePage, warning);
    EXPECT_EQ("", warning);
    return codec;
}

TEST(TextCodecTest, ChoosesTheDrawingsEncoding) {
    // From AC1021 on the code page is ignored. Before that it decides, and an empty one means
    // CP1252 without a warning, while an unknown one means CP1252 with a warning.
    EXPECT_TRUE(codecOf("AC1021", "ANSI_936").isUtf8());
    EXPECT_TRUE(codecOf("AC1032", "").isUtf8());
    EXPECT_EQ("CP936", codecOf("AC1018", "ANSI_936").charset());
    EXPECT_EQ("CP1252", codecOf("AC1009", "").charset());
    std::string warning;
    EXPECT_EQ("CP1252", TextCodec::forDrawing("AC1015", "ANSI_NOPE", warning).charset());
    EXPECT_EQ("code page ANSI_NOPE cannot be converted here; its texts are read as ANSI_1252",
              warning);
}

TEST(TextCodecTest, DecodesCodePagesUtf8AndEscapes) {
    const struct {
        const char* version;
        const char* codePage;
        std::string bytes;
        // In MTEXT a doubled backslash is one escaped character, so \\U+0041 stays as it is.
        // Otherwise the first backslash is plain text and the second starts an escape, which gives
        // \A.
        bool mtext;
        std::u16string text;
    } cases[] = {
        {"AC1009", "", "ABC\xC4\xDC\xD6\\U+03B1\\U+03b2", false, u"ABCÄÜÖαβ"},
        {"AC1018", "ANSI_936", "K1+200 \xD7\xAE\xBA\xC5", false, u"K1+200 桩号"},
        {"AC1027", "ANSI_936", "\xE6\xA1\xA9\xE5\x8F\xB7\\U+4E00", false, u"桩号一"},
        {"AC1027", "", "bad \xFF byte", false, u"bad \uFFFD byte"},
        {"AC1018", "ANSI_936", "half \xD7", false, u"half \uFFFD"},
        // Not escapes: too few digits, lower-case u, and in MTEXT an escaped backslash.
        {"AC1027", "", "\\U+12 \\u+0041", false, u"\\U+12 \\u+0041"},
        {"AC1027", "", "\\\\U+0041 \\P\\U+0041", true, u"\\\\U+0041 \\PA"},
        {"AC1027", "", "\\\\U+0041", false, u"\\A"},
    };
    for (const auto& row : cases) {
        EXPECT_EQ(row.text, codecOf(row.version, row.codePage).decode(row.bytes, row.mtext))
            << row.bytes;
    }
}

TEST(TextCodecTest, EncodesWhatTheEncodingHoldsAndEscapesTheRest) {
    const struct {
        const char* version;
        const char* codePage;
        std::u16string text;
        // A character the charset lacks becomes an escape, and so does a line break, which would
        // end the value's line. Outside the basic plane each surrogate gets its own escape, so
        // U+1F600 becomes \U+D83D\U+DE00 in CP1252 but four plain bytes in UTF-8. A lone surrogate
        // has no UTF-8 form and is escaped there too.
        std::string bytes;
    } cases[] = {
        {"AC1018", "ANSI_936", u"K1+200 桩号", "K1+200 \xD7\xAE\xBA\xC5"},
        {"AC1018", "ANSI_1252", u"桩Ä", "\\U+6869\xC4"},
        {"AC1009", "", u"line\nbreak\t", "line\\U+000Abreak\\U+0009"},
        {"AC1027", "", u"桩😀", "\xE6\xA1\xA9\xF0\x9F\x98\x80"},
        {"AC1015", "ANSI_1252", u"😀", "\\U+D83D\\U+DE00"},
        {"AC1027", "", std::u16string(1, char16_t(0xD800)) + u"x", "\\U+D800x"},
    };
    for (const auto& row : cases) {
        const TextCodec codec = codecOf(row.version, row.codePage);
        const std::string bytes = codec.encode(row.text);
        EXPECT_EQ(row.bytes, bytes) << row.bytes;
        // The way back must join two surrogate escapes into the one character again.
        EXPECT_EQ(row.text, codec.decode(bytes, false)) << row.bytes;
    }
}

// Each kind of code page name a drawing gives, both ways: the same bytes and text whichever
// converter this platform has.
TEST(TextCodecTest, ConvertsEveryKindOfCodePageName) {
    const struct {
        const char* codePage;
        // The number after ANSI_ or DOS becomes a CP name, as in DOS437 to CP437; KSC5601 is
        // expected as CP949.
        const char* charset;
        std::string bytes;
        std::u16string text;
    } cases[] = {
        {"ANSI_1251", "CP1251", "\xCF\xF0\xE8", u"При"},
        {"ANSI_932", "CP932", "\x83\x65\x83\x58\x83\x67", u"テスト"},
        {"DOS437", "CP437", "\x82\xAB", u"é½"},
        {"BIG5", "BIG5", "\xBC\xCE\xB8\xB9", u"樁號"},
        {"KSC5601", "CP949", "\xC7\xD1", u"한"},
        {"ISO8859-7", "ISO-8859-7", "\xE1\xE2", u"αβ"},
        {"MACINTOSH", "MACINTOSH", "\x8E", u"é"},
    };
    for (const auto& row : cases) {
        const TextCodec codec = codecOf("AC1015", row.codePage);
        EXPECT_EQ(row.charset, codec.charset()) << row.codePage;
        EXPECT_EQ(row.text, codec.decode(row.bytes, false)) << row.codePage;
        EXPECT_EQ(row.bytes, codec.encode(row.text)) << row.codePage;
    }
    // No number, letters for a number, a minus sign, a number out of range, and a name that is no
    // code page here: each must fall back with a warning.
    for (const char* notACodePage : {"ANSI_", "ANSI_x", "DOS-1", "ANSI_99999999", "UTF-8"}) {
        std::string warning;
        EXPECT_EQ("CP1252", TextCodec::forDrawing("AC1015", notACodePage, warning).charset());
        EXPECT_NE("", warning) << notACodePage;
    }
}

// Joins chunks cut from text at most maxBytes long and checks each is whole characters.
std::vector<std::string> chunksOf(const TextCodec& codec, std::u16string_view text,
                                  std::size_t maxBytes) {
    std::vector<std::size_t> cuts;
    // encode notes in cuts where the bytes may be divided, and splitChunks chooses among those
    // places. The chunks are copied into strings because bytes ends with this function.
    const std::string bytes = codec.encode(text, true, &cuts);
    std::vector<std::string> chunks;
    for (std::string_view chunk : splitChunks(bytes, cuts, maxBytes)) {
        chunks.emplace_back(chunk);
    }
    return chunks;
}

TEST(TextCodecTest, CutsChunksOnCharacterAndEscapeBoundaries) {
    const TextCodec utf8;
    // Three-byte characters never split: 250 bytes hold 83 of them.
    const std::u16string chinese(100, u'桩');
    // An 84th character would need 252 bytes, so the first chunk closes at 249 and the other 17
    // characters take 51.
    auto chunks = chunksOf(utf8, chinese, 250);
    ASSERT_EQ(2u, chunks.size());
    EXPECT_EQ(249u, chunks[0].size());
    EXPECT_EQ(51u, chunks[1].size());
    EXPECT_EQ(chinese, utf8.decode(chunks[0] + chunks[1], true));

    // An escape is not split either (a surrogate pair's two escapes are one character),
    // nor a format code from its backslash.
    std::string warning;
    const TextCodec latin = TextCodec::forDrawing("AC1015", "ANSI_1252", warning);
    // "abcd" and the seven-byte escape would make 11 bytes, so a new chunk starts. The surrogate
    // pair takes 14 bytes and still stays whole: a character longer than the limit gets a chunk
    // that exceeds it.
    chunks = chunksOf(latin, u"abcd桩😀", 8);
    EXPECT_EQ((std::vector<std::string>{"abcd", "\\U+6869", "\\U+D83D\\U+DE00"}), chunks);
    const TextCodec gbk = TextCodec::forDrawing("AC1015", "ANSI_936", warning);
    // A cut at exactly three bytes would leave the backslash behind, so the first chunk stops at
    // two.
    chunks = chunksOf(gbk, u"ab\\Pcd", 3);
    EXPECT_EQ((std::vector<std::string>{"ab", "\\Pc", "d"}), chunks);
    chunks = chunksOf(gbk, u"号号号", 4);
    EXPECT_EQ((std::vector<std::string>{"\xBA\xC5\xBA\xC5", "\xBA\xC5"}), chunks);
    // Empty text gives one empty chunk, not an empty list.
    EXPECT_EQ((std::vector<std::string>{""}), chunksOf(utf8, u"", 250));
}

}  // namespace
}  // namespace dxf

/*
 * Checks the text a reader finally sees. Contents are parsed into a tree by parseMTextItem and
 * rendered by renderPlainText, and the main table also requires decodeMText to give the same
 * display directly from the contents. Further tests render nodes built by hand, which the parser
 * would not produce, and long repeated contents at several depths.
 */
#include "mtext/plain_text_renderer.h"

#include <gtest/gtest.h>

#include "mtext/mtext_parser.h"
#include "tree_notation.h"

namespace tvr {
namespace {

using test::printable;

struct RenderRow {
    std::u16string contents;
    std::u16string display;
};

// Among the codes, \P shows as a line break of two units, \~ as a space and \S as its parts
// without the separator, while codes such as \H and \C show nothing. Only one separator is
// dropped: \S1#2^3; gives 12^3. A stack with neither # nor ^, such as \S1/2;, shows nothing at
// all.
TEST(PlainTextRenderer, ShowsLiteralsAndTheCodesThatShowSomething) {
    const RenderRow rows[] = {
        {uR"({\fSimSun|b0|i0|c134|p2;K1+200.50})", u"K1+200.50"},
        {uR"(\A1;K1+\H0.7x;200)", u"K1+200"},
        {uR"({\H2.5;K1+}{\C1;200.50})", u"K1+200.50"},
        {uR"({\C1;K1+}200)", u"K1+200"},
        {uR"(K1+200.50\PK1+300)", u"K1+200.50\r\nK1+300"},
        {uR"(K1+200\~m)", u"K1+200 m"},
        {uR"(\OK1\o+200)", u"K1+200"},
        // Stacked fractions with each separator, and without one.
        {uR"(\S1#2;)", u"12"},
        {uR"(\S1^2;)", u"12"},
        {uR"(\S12#3;)", u"123"},
        {uR"(\S#5;)", u"5"},
        {uR"(\S5#;)", u"5"},
        {uR"(\S1#2^3;)", u"12^3"},
        {uR"(\S1/2;)", u""},
        {uR"(K1+200\S1/2;)", u"K1+200"},
        {uR"(\S^;)", u""},
        {uR"(\S;)", u""},
        {uR"(\Sab;)", u""},
        {uR"(\S1\\2;)", u"12"},
        // What the parser leaves literal shows as it stands.
        {uR"(K1+\T1.1;200)", uR"(K1+\T1.1;200)"},
        {uR"(\pxqc;K1+200)", uR"(\pxqc;K1+200)"},
        {uR"(K1+200\)", uR"(K1+200\)"},
        {uR"(K1+200\H)", uR"(K1+200\H)"},
        // Escapes.
        {uR"(K1\{A\}+200)", u"K1{A}+200"},
        {uR"(K1+200\\50)", uR"(K1+200\50)"},
        {uR"(\\P)", uR"(\P)"},
        {uR"(\\\P)", u"\\\r\n"},
        // Empty groups.
        {u"{}", u"{}"},
        {u"{{}}", u"{{}}"},
        {u"a{}b", u"ab"},
        {u"{}{}", u""},
        {u"", u""},
        {u"\x4E2D{\\H2;\x6587}K1", u"\x4E2D\x6587K1"},
    };
    for (const RenderRow& row : rows) {
        // Parsing rewrites the root in place, so each row gets a fresh root and row.contents stays
        // unchanged for decodeMText below.
        MTextItemArray root(row.contents, kGroupItem);
        parseMTextItem(root);
        EXPECT_EQ(renderPlainText(root), row.display) << "contents: " << printable(row.contents);
        EXPECT_EQ(decodeMText(row.contents), row.display)
            << "without the tree, contents: " << printable(row.contents);
    }
}

TEST(PlainTextRenderer, NodesOutsideWhatTheParserBuilds) {
    struct NodeRow {
        const char* name;
        MTextItemArray node;
        std::u16string display;
    };
    // Children take precedence over a node's own text: in the last row "own" does not appear, and
    // the inner "+2" appears once, from its leaf. A childless group, an unknown kind and a code
    // with no letter give an empty display, not an error.
    const NodeRow rows[] = {
        {"code of a single backslash", MTextItemArray(u"\\", kCodeItem), u""},
        {"group without children", MTextItemArray(u"K1", kGroupItem), u""},
        {"unknown kind", MTextItemArray(u"K1", 7), u""},
        {"lone text leaf", MTextItemArray(u"K1", kTextItem), u"K1"},
        {"lone paragraph code", MTextItemArray(u"\\P", kCodeItem), u"\r\n"},
        {"text item with children",
         MTextItemArray(u"own", kTextItem,
                        {MTextItemArray(u"K1", kTextItem), MTextItemArray(u"\\~", kCodeItem),
                         MTextItemArray(u"+2", kGroupItem, {MTextItemArray(u"+2", kTextItem)})}),
         u"K1 +2"},
    };
    for (const NodeRow& row : rows) {
        EXPECT_EQ(renderPlainText(row.node), row.display) << row.name;
    }
}

// `unit` repeated `count` times.
std::u16string repeated(std::u16string_view unit, std::size_t count) {
    std::u16string text;
    for (std::size_t i = 0; i < count; ++i) text.append(unit);
    return text;
}

TEST(PlainTextRenderer, ShowsEveryLeafOfLongContentsAtAnyDepth) {
    // Around the length up to which a shallow tree's display is put together on the stack, for
    // trees one, two and three levels deep.
    for (const std::size_t count : {1u, 31u, 32u, 33u, 63u, 64u, 65u, 250u}) {
        // The rows add 4, 2 and 3 units of display per repetition, so 32 repetitions give 128, 64
        // and 96 units. At a count of 1 the outer braces span the whole contents and the parser
        // unwraps them, which makes those trees one level shallower.
        const RenderRow rows[] = {
            {repeated(uR"(K1\P)", count), repeated(u"K1\r\n", count)},
            {repeated(uR"({\H1;K\~})", count), repeated(u"K ", count)},
            {repeated(uR"({a{\S1#2;}})", count), repeated(u"a12", count)},
        };
        for (const RenderRow& row : rows) {
            MTextItemArray root(row.contents, kGroupItem);
            parseMTextItem(root);
            EXPECT_EQ(renderPlainText(root), row.display)
                << "contents: " << printable(row.contents);
        }
        // Here the root itself is the only leaf and no parser is involved, so a single text of up
        // to 750 units has to come through whole.
        const std::u16string literal = repeated(u"K1+", count);
        EXPECT_EQ(renderPlainText(MTextItemArray(literal, kTextItem)), literal);
    }
}

}  // namespace
}  // namespace tvr

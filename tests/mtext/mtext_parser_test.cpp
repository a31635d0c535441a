#include "mtext/mtext_parser.h"

#include <gtest/gtest.h>

#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "mtext/item_arena.h"
#include "mtext/plain_text_renderer.h"
#include "reference_parser.h"
#include "tree_notation.h"

namespace tvr {
namespace {

using test::parsedTree;
using test::printable;

struct TreeRow {
    std::u16string contents;
    std::string tree;
};

TEST(MTextParser, BuildsTheTreeOfEachShape) {
    const TreeRow rows[] = {
        // Plain contents are one literal run, also when the one unit that is not plain is last.
        {u"K1+200.50", "G[T K1+200.50]"},
        {u"K1+200.50 km;#^~/", "G[T K1+200.50 km;#^~/]"},
        {u"K1+200.50\x01", R"(G[T K1+200.50\])"},
        {u"K1+200.50}", "G[T K1+200.50}]"},
        {uR"(K1+200.50\P)", R"(G[T K1+200.50, C \P])"},
        // A group spanning the whole contents is unwrapped; \f runs to its semicolon.
        {uR"({\fSimSun|b0|i0|c134|p2;K1+200.50})", R"(G[C \fSimSun|b0|i0|c134|p2;, T K1+200.50])"},
        {uR"(\A1;K1+\H0.7x;200)", R"(G[C \A1;, T K1+, C \H0.7x;, T 200])"},
        {uR"(K1+200.50\PK1+300)", R"(G[T K1+200.50, C \P, T K1+300])"},
        {uR"(\OK1\o+200\L\l)", R"(G[C \O, T K1, C \o, T +200, C \L, C \l])"},
        {uR"(\Q15;\W0.8;\F;\C1;x)", R"(G[C \Q15;, C \W0.8;, C \F;, C \C1;, T x])"},
        // Groups.
        {uR"({\H2.5;K1+}{\C1;200.50})", R"(G[G[C \H2.5;, T K1+], G[C \C1;, T 200.50]])"},
        {uR"({\C1;K1+}200)", R"(G[G[C \C1;, T K1+], G[T 200]])"},
        {uR"({\H2;{\C1;K1}+200})", R"(G[G[C \H2;], G[C \C1;, T K1], G[T +200]])"},
        {u"a{b{c}d}e", "G[G[T a], G[G[T b], G[T c], G[T d]], G[T e]]"},
        {u"{a}{{b}c}", "G[G[T a], G[T b], G[T c]]"},
        {u"{{{{K1+200}}}}", "G[T K1+200]"},
        // Empty groups.
        {u"a{}b", "G[G[T a], G[], G[T b]]"},
        {u"{}{}", "G[]"},
        {u"{}", "G[T {}]"},
        {u"{{}}", "G[T {{}}]"},
        {u"x{{}}y", "G[G[T x], G[T {}], G[T y]]"},
        {u"", "G[]"},
        // Unmatched braces both ways.
        {u"{K1+200", "G[T {K1+200]"},
        {u"K1+200}", "G[T K1+200}]"},
        {u"a}b{c}", "G[G[T a}b], G[T c]]"},
        {u"{a}b}", "G[G[T a], G[T b}]]"},
        {u"{a}{b", "G[G[T a], G[T {b]]"},
        {u"}{", "G[T }{]"},
        {u"{K1+200{", "G[T {K1+200{]"},
        {u"}K1+200{", "G[T }K1+200{]"},
        // A backslash that starts no code: the rest is one literal.
        {uR"(K1+\T1.1;200)", R"(G[T K1+\T1.1;200])"},
        {uR"(\H2;K1+\T1.1;200)", R"(G[C \H2;, T K1+\T1.1;200])"},
        {uR"(\pxqc;K1+200)", R"(G[T \pxqc;K1+200])"},
        {uR"(\K1+200)", R"(G[T \K1+200])"},
        {uR"(\h2;K1\P)", R"(G[T \h2;K1\P])"},
        {uR"(K1+200\)", R"(G[T K1+200\])"},
        {uR"(K1+200\H)", R"(G[T K1+200\H])"},
        {uR"(\H2K1+200)", R"(G[T \H2K1+200])"},
        // Codes at the end, or without anything after the letter.
        {uR"(K1+200\P)", R"(G[T K1+200, C \P])"},
        {uR"(\H;K1)", R"(G[C \H;, T K1])"},
        {uR"(K1+200\~m)", R"(G[T K1+200, C \~, T m])"},
        {uR"(\P\P)", R"(G[C \P, C \P])"},
        // Stacked fractions: the token step does not look inside a code.
        {uR"(K1+200\S1#2;)", R"(G[T K1+200, C \S1#2;])"},
        {uR"(K1+200\S1/2;)", R"(G[T K1+200, C \S1/2;])"},
        {uR"(\S1^2;x)", R"(G[C \S1^2;, T x])"},
        // Escapes.
        {uR"(K1\{A\}+200)", R"(G[T K1{A}+200])"},
        {uR"(K1+200\\50)", R"(G[T K1+200\50])"},
        {uR"(\\P)", R"(G[T \P])"},
        {uR"(\\\P)", R"(G[T \, C \P])"},
        {uR"(\\{a})", R"(G[G[T \], G[T a]])"},
        {uR"(\S1\\2;)", R"(G[C \S1\2;])"},
        {u"\x02"
         u"a}",
         "G[T {a}]"},
    };
    for (const TreeRow& row : rows) {
        EXPECT_EQ(parsedTree(row.contents), row.tree) << "contents: " << printable(row.contents);
    }
}

TEST(MTextParser, RootTextBecomesTheDisplayFormAndKeepsItsKind) {
    MTextItemArray root(uR"(K1\{A\}+200)", kTextItem, {MTextItemArray(u"stale", kTextItem)});
    parseMTextItem(root);
    EXPECT_EQ(root.text, u"K1{A}+200");
    EXPECT_EQ(root.kind, kTextItem);
    EXPECT_EQ(test::treeNotation(root), "G[T K1{A}+200]");

    MTextItemArray plain(u"K1+200.50", kTextItem, {MTextItemArray(u"stale", kTextItem)});
    parseMTextItem(plain);
    EXPECT_EQ(plain.text, u"K1+200.50");
    EXPECT_EQ(plain.kind, kTextItem);
    EXPECT_EQ(test::treeNotation(plain), "G[T K1+200.50]");

    MTextItemArray nested(uR"(a{b\\{c}d}e)", kGroupItem);
    parseMTextItem(nested);
    EXPECT_EQ(nested.children[1].text, uR"(b\{c}d)");
}

// The nodes of `root` in depth-first order.
std::vector<MTextItemArray*> nodesOf(MTextItemArray& root) {
    std::vector<MTextItemArray*> nodes;
    std::vector<MTextItemArray*> pending{&root};
    while (!pending.empty()) {
        MTextItemArray* node = pending.back();
        pending.pop_back();
        nodes.push_back(node);
        for (std::size_t i = node->children.size(); i-- > 0;) pending.push_back(&node->children[i]);
    }
    return nodes;
}

TEST(MTextParser, EveryNodeOfATreeInAnArenaHasATextOfItsOwn) {
    // Overwriting, then growing, one node's text at a time, in the arena tree and in a copy on
    // the heap alike, must keep the two trees equal: no text may share units with another.
    // A label, one with a placeholder, one with an escape pair, and longer contents.
    const std::u16string label = uR"({\fArial|b1;DK12+345.678}\P{\H0.7x;\S1#2;})";
    std::u16string longer;
    for (int i = 0; i < 8; ++i) longer += label;
    for (const std::u16string& contents : {label, u"\x02" + label, uR"(\\)" + label, longer}) {
        ItemArena arena;
        MTextItemArray root(contents, kGroupItem, &arena);
        parseMTextItem(root);
        MTextItemArray copy(root);
        const std::vector<MTextItemArray*> nodes = nodesOf(root);
        const std::vector<MTextItemArray*> copies = nodesOf(copy);
        ASSERT_EQ(nodes.size(), copies.size());
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            for (MTextItemArray* node : {nodes[i], copies[i]}) {
                for (char16_t& c : node->text) c = u'#';
                node->text.resize(node->text.size() + 2);
            }
            ASSERT_TRUE(test::sameTree(root, copy))
                << "contents: " << printable(contents) << ", node " << i;
        }
    }
}

struct SplitRow {
    std::u16string remaining;
    std::vector<std::u16string> pieces;
    int result;
    std::u16string left;
};

TEST(MTextParser, SplitStepPeelsOneGroupAtATime) {
    const SplitRow rows[] = {
        {u"", {}, 1, u""},
        {u"abc", {u"abc"}, 1, u"abc"},
        {u"a{b}c{d}", {u"a", u"b"}, 0, u"c{d}"},
        {u"{b}", {u"b"}, 1, u"b"},
        {u"{{b}c}", {u"b"}, 0, u"c"},
        {u"{{b}}", {u"b"}, 1, u"b"},
        {u"{}", {}, 1, u""},
        {u"a{}", {u"a", u""}, 1, u""},
        {u"a{b", {u"a{b"}, 1, u"a{b"},
        {u"{a{b}", {u"{a{b}"}, 1, u"{a{b}"},
        {u"}{a}", {u"}", u"a"}, 1, u""},
        {u"\x02"
         u"a\x03",
         {u"\x02"
          u"a\x03"},
         1,
         u"\x02"
         u"a\x03"},
    };
    for (const SplitRow& row : rows) {
        std::vector<Text> pieces;
        Text remaining = row.remaining;
        EXPECT_EQ(splitBraceGroups(pieces, remaining), row.result)
            << "remaining: " << printable(row.remaining);
        EXPECT_EQ(pieces, row.pieces) << "remaining: " << printable(row.remaining);
        if (row.result == 0) {
            EXPECT_EQ(remaining, row.left) << "remaining: " << printable(row.remaining);
        }
    }
}

struct PeelRow {
    std::u16string remaining;
    std::vector<std::u16string> tokens;
    std::vector<std::int32_t> kinds;
    int result;
    std::u16string left;
};

TEST(MTextParser, TokenStepPeelsALiteralAndACode) {
    const PeelRow rows[] = {
        {u"", {}, {}, 1, u""},
        {u"K1", {u"K1"}, {kTextItem}, 1, u""},
        {uR"(K1\PK2)", {u"K1", uR"(\P)"}, {kTextItem, kCodeItem}, 0, u"K2"},
        {uR"(\H2;K1)", {uR"(\H2;)"}, {kCodeItem}, 0, u"K1"},
        {uR"(K1\S1#2;)", {u"K1", uR"(\S1#2;)"}, {kTextItem, kCodeItem}, 1, u""},
        {uR"(\P)", {uR"(\P)"}, {kCodeItem}, 1, u""},
        {uR"(K1\)", {uR"(K1\)"}, {kTextItem}, 1, u""},
        {uR"(K1\H)", {uR"(K1\H)"}, {kTextItem}, 1, u""},
        {uR"(K1\H2)", {uR"(K1\H2)"}, {kTextItem}, 1, u""},
        {uR"(K1\X;\P)", {uR"(K1\X;\P)"}, {kTextItem}, 1, u""},
    };
    for (const PeelRow& row : rows) {
        std::vector<Text> tokens;
        std::vector<std::int32_t> kinds;
        Text remaining = row.remaining;
        EXPECT_EQ(peelFormatToken(tokens, kinds, remaining), row.result)
            << "remaining: " << printable(row.remaining);
        EXPECT_EQ(tokens, row.tokens) << "remaining: " << printable(row.remaining);
        EXPECT_EQ(kinds, row.kinds) << "remaining: " << printable(row.remaining);
        if (row.result == 0) {
            EXPECT_EQ(remaining, row.left) << "remaining: " << printable(row.remaining);
        }
    }
}

// Compares the parser with the recursive reading on `contents`, whole trees with every text: in
// an arena, and on the heap, where very deep contents keep fewer texts; and that the display
// text read without the tree is the tree's.
void expectSameAsRecursiveReading(const std::u16string& contents) {
    MTextItemArray expected(contents, kGroupItem);
    test::parseRecursively(expected);
    ItemArena arena;
    MTextItemArray inArena(contents, kGroupItem, &arena);
    parseMTextItem(inArena);
    EXPECT_TRUE(test::sameTree(inArena, expected))
        << "contents: " << printable(contents) << "\n  in an arena: " << test::treeNotation(inArena)
        << "\n  recursive:   " << test::treeNotation(expected);
    test::dropDeepGroupTexts(expected, contents);
    MTextItemArray onHeap(contents, kGroupItem);
    parseMTextItem(onHeap);
    EXPECT_TRUE(test::sameTree(onHeap, expected))
        << "contents: " << printable(contents) << "\n  on the heap: " << test::treeNotation(onHeap)
        << "\n  recursive:   " << test::treeNotation(expected);
    EXPECT_EQ(decodeMText(contents), renderPlainText(expected))
        << "contents: " << printable(contents);
}

TEST(MTextParser, MatchesTheRecursiveReadingOnRandomContents) {
    const std::u16string alphabet = u"{{}}\\\\\\PSHfCT~;;#^/ab1.\x01\x02";
    std::mt19937 random(20261215);
    for (int round = 0; round < 20000; ++round) {
        std::u16string contents(random() % 40, u' ');
        for (char16_t& c : contents) c = alphabet[random() % alphabet.size()];
        expectSameAsRecursiveReading(contents);
        if (HasFailure()) return;
    }
}

TEST(MTextParser, MatchesTheRecursiveReadingAtEveryLengthAroundShortContents) {
    // Short contents are read through marks of their units, sixteen at a time, and longer ones
    // unit by unit: every length up to past the border, with units that only look like a brace,
    // backslash, semicolon or placeholder in their low byte.
    const std::u16string parts[] = {
        uR"({\fSimSun|b0;K1+200.50})",
        uR"(\P)",
        u"{a}",
        uR"(\S1#2;)",
        uR"(\\)",
        u"\x02",
        u"\u017B\uFF5B\u807B\u015C\u805C\u013B\x7F\x80\u8003\u0103",
        u"}",
        u"{",
    };
    std::mt19937 random(20261216);
    for (std::size_t length = 1; length <= 80; ++length) {
        for (int round = 0; round < 40; ++round) {
            std::u16string contents;
            while (contents.size() < length) contents += parts[random() % std::size(parts)];
            contents.resize(length);
            expectSameAsRecursiveReading(contents);
            if (HasFailure()) return;
        }
    }
}

TEST(MTextParser, MatchesTheRecursiveReadingAtModerateDepth) {
    for (std::size_t depth : {3u, 8u, 9u, 12u, 500u}) {
        std::u16string nestedPairs, labelled, mixed;
        for (std::size_t i = 0; i < depth; ++i) {
            nestedPairs += u"a{";
            labelled += u"{";
            mixed += i % 3 == 0 ? uR"(\H2;{)" : i % 3 == 1 ? u"{x}{" : u"{{";
        }
        labelled += u"K1+200";
        for (std::size_t i = 0; i < depth; ++i) {
            nestedPairs += u"}b";
            labelled += u"}";
            mixed += i % 2 == 0 ? u"}" : uR"(}\P)";
        }
        for (const std::u16string& contents : {nestedPairs, labelled, mixed}) {
            expectSameAsRecursiveReading(contents);
        }
    }
}

TEST(MTextParser, DeepGroupsKeepTheirTextsUpToTheFullTextDepth) {
    // Contents nested kFullTextDepth deep keep every text; one level more and group nodes that
    // split further keep them only down to kMaxTextDepth.
    for (const std::size_t levels : {kFullTextDepth, kFullTextDepth + 1}) {
        std::u16string contents;
        for (std::size_t i = 0; i < levels; ++i) contents += u"a{";
        contents += u"z";
        contents.append(levels, u'}');
        MTextItemArray root(contents, kGroupItem);
        parseMTextItem(root);
        const bool keepsAll = levels == kFullTextDepth;
        EXPECT_EQ(keepsEveryGroupText(contents), keepsAll);
        const MTextItemArray* node = &root;
        for (std::size_t depth = 1; depth < levels; ++depth) {
            node = &node->children.at(1);
            EXPECT_EQ(node->text.empty(), !keepsAll && depth > kMaxTextDepth)
                << "depth " << depth << " of " << levels;
        }
        EXPECT_EQ(test::treeNotation(node->children.at(1)), "G[T z]");
    }
}

// Contents around the index's block of 64 units, where a text of one block is indexed at once
// and longer ones block by block: braces, escapes and codes that cross from one to the next.
TEST(MTextParser, MatchesTheRecursiveReadingAcrossIndexBlocks) {
    const std::u16string alphabet = u"{{{}}}\\\\PSHf;;ab";
    std::mt19937 random(20261218);
    for (const std::size_t size : {63, 64, 65, 127, 128, 129, 200}) {
        for (int round = 0; round < 300; ++round) {
            std::u16string contents(size, u' ');
            for (char16_t& c : contents) c = alphabet[random() % alphabet.size()];
            expectSameAsRecursiveReading(contents);
            if (HasFailure()) return;
        }
    }
}

TEST(MTextParser, MillionFoldNestingDecodes) {
    const std::size_t n = 1'000'000;
    struct DeepRow {
        const char* name;
        std::u16string contents;
        std::u16string display;
    };
    std::u16string open(n, u'{');
    std::u16string close(n, u'}');
    // A million code units that nest a third of a million levels deep, far past what a
    // recursive parser or renderer could hold on the call stack.
    const std::size_t levels = n / 3;
    std::u16string nestedPairs;
    nestedPairs.reserve(3 * levels + 1);
    for (std::size_t i = 0; i < levels; ++i) nestedPairs += u"a{";
    nestedPairs += u"z";
    nestedPairs.append(levels, u'}');
    const DeepRow rows[] = {
        {"groups around a label", open + u"K1+200" + close, u"K1+200"},
        {"unmatched left braces", open + u"K1+200", open + u"K1+200"},
        {"unmatched right braces", u"K1+200" + close, u"K1+200" + close},
        {"a group in each group", nestedPairs, std::u16string(levels, u'a') + u"z"},
    };
    for (const DeepRow& row : rows) {
        MTextItemArray root(row.contents, kGroupItem);
        parseMTextItem(root);
        EXPECT_EQ(renderPlainText(root), row.display) << row.name;
        EXPECT_EQ(decodeMText(row.contents), row.display) << row.name;
    }
}

}  // namespace
}  // namespace tvr

/*
 * Checks escaping on its own, apart from the parser. A table runs each string through escapeMText,
 * again through escapeMText and then through unescapeMText, while a second test compares
 * escapeMText on random strings with a slow model made of three replaceAll passes. The model fixes
 * the rule that matters most: the doubled backslash is paired off before either escaped brace.
 */
#include "mtext/mtext_escape.h"

#include <gtest/gtest.h>

#include <random>

#include "tree_notation.h"

namespace tvr {
namespace {

// The last field is the result of unescaping the escaped form, so it differs from contents
// wherever a pair stood: a doubled backslash comes back as a single one.
struct EscapeRow {
    std::u16string contents;
    std::u16string escaped;
    std::u16string unescaped;
};

TEST(MTextEscape, PairsBecomePlaceholdersAndComeBackAsTheirCharacters) {
    const EscapeRow rows[] = {
        {u"", u"", u""},
        {u"K1+200", u"K1+200", u"K1+200"},
        {uR"(K1\\200)",
         u"K1\x01"
         u"200",
         uR"(K1\200)"},
        // The doubled backslash binds first: the third backslash still starts the \P code.
        {uR"(\\\P)", u"\x01\\P", uR"(\\P)"},
        {uR"(\\{)", u"\x01{", uR"(\{)"},
        {uR"(\\\\)", u"\x01\x01", uR"(\\)"},
        {uR"(\\\{)", u"\x01\x02", uR"(\{)"},
        {uR"(\{A\})",
         u"\x02"
         u"A\x03",
         u"{A}"},
        {uR"(\}\{)", u"\x03\x02", u"}{"},
        {uR"(a\)", uR"(a\)", uR"(a\)"},
        {uR"(\P\S1#2;)", uR"(\P\S1#2;)", uR"(\P\S1#2;)"},
        // Placeholders that stood in the contents from the start read as what they stand for.
        {u"\x02"
         u"A\x03\x01",
         u"\x02"
         u"A\x03\x01",
         uR"({A}\)"},
    };
    for (const EscapeRow& row : rows) {
        Text text = row.contents;
        escapeMText(text);
        EXPECT_EQ(text, row.escaped) << "contents: " << test::printable(row.contents);
        Text twice = text;
        escapeMText(twice);
        EXPECT_EQ(twice, text) << "escaping twice, contents: " << test::printable(row.contents);
        unescapeMText(text);
        EXPECT_EQ(text, row.unescaped) << "contents: " << test::printable(row.contents);
    }
}

// Every non-overlapping occurrence, left to right; what was put in is not scanned again.
Text replaceAll(const Text& text, std::u16string_view pair, char16_t by) {
    Text out;
    for (std::size_t i = 0; i < text.size();) {
        if (text.compare(i, pair.size(), pair) == 0) {
            out.push_back(by);
            // Skipping the whole pair keeps matches from overlapping. In \\\{ the backslash pass
            // matches at 0 and resumes at 2, which leaves \{ for the next pass.
            i += pair.size();
        } else {
            out.push_back(text[i++]);
        }
    }
    return out;
}

TEST(MTextEscape, EqualsTheThreeReplacementPassesInTheirOrder) {
    // Backslashes fill two of the six places, so pairs and longer runs turn up often even in
    // strings of at most 11 units.
    const std::u16string alphabet = u"\\\\{}a\x01";
    std::mt19937 random(7);
    for (int round = 0; round < 5000; ++round) {
        Text contents(random() % 12, u' ');
        for (char16_t& c : contents) c = alphabet[random() % alphabet.size()];
        // The order decides the result. For \\{ this pass leaves a placeholder and a plain brace,
        // whereas taking \{ first would wrongly consume the second backslash.
        Text expected = replaceAll(contents, uR"(\\)", kEscapedBackslash);
        expected = replaceAll(expected, uR"(\{)", kEscapedLeftBrace);
        expected = replaceAll(expected, uR"(\})", kEscapedRightBrace);
        Text escaped = contents;
        escapeMText(escaped);
        ASSERT_EQ(escaped, expected) << "contents: " << test::printable(contents);
    }
}

}  // namespace
}  // namespace tvr

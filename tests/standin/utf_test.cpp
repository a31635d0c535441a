// The one UTF-8 policy of the stand-in, which drawings, scripts and the terminal all decode
// through: what every kind of malformed sequence becomes.
#include "standin/utf.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr char16_t R = 0xFFFD;

struct Row {
    // Printed when a row fails, because every row runs through the same EXPECT_EQ.
    const char* name;
    std::string bytes;
    std::u16string text;
};

// How many R a row expects depends on how far its bytes could still begin a character. E6 A1 is a
// sound start of a three-byte sequence, so cut by 'b' it gives one R. In E0 80 AF the 80 may not
// follow E0, so each byte stands alone and gives its own R, three in all.
const Row kRows[] = {
    {"ascii", "K1+200", u"K1+200"},
    {"two, three and four bytes", "\xC3\xA9\xE6\xA1\xA9\xF0\x9F\x98\x80", u"é桩\U0001F600"},
    {"sequence cut by an ascii byte",
     "a\xE6\xA1"
     "b",
     {u'a', R, u'b'}},
    {"sequence cut by a lead byte", "\xE6\xC3\xA9", {R, u'é'}},
    {"sequence cut by the end", "a\xF0\x9F\x98", {u'a', R}},
    {"lone continuation bytes", "\x80\xBF", {R, R}},
    {"leads that never start a character", "\xC0\xC1\xF5\xFF", {R, R, R, R}},
    {"overlong two bytes", "\xC0\xAF", {R, R}},
    {"overlong three bytes", "\xE0\x80\xAF", {R, R, R}},
    {"overlong four bytes", "\xF0\x8F\xBF\xBF", {R, R, R, R}},
    {"surrogate", "\xED\xA0\x80", {R, R, R}},
    {"past U+10FFFF", "\xF4\x90\x80\x80", {R, R, R, R}},
    {"largest code point", "\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
};

TEST(Utf, MalformedUtf8BecomesOneReplacementPerMaximalPiece) {
    for (const Row& row : kRows) {
        EXPECT_EQ(standin::fromUtf8(row.bytes), row.text) << row.name;
    }
}

TEST(Utf, UnpairedSurrogatesBecomeReplacementsAndPairsRoundTrip) {
    // Each literal is split before the b, which would otherwise be read as one more hex digit of
    // the escape.
    EXPECT_EQ(standin::toUtf8(u"a\xD800"
                              u"b\xDC00"),
              "a\xEF\xBF\xBD"
              "b\xEF\xBF\xBD");
    const std::u16string pair = u"桩\U0001F600";
    EXPECT_EQ(standin::fromUtf8(standin::toUtf8(pair)), pair);
}

}  // namespace

#include "mtext/label_display.h"

#include <gtest/gtest.h>

#include <string_view>

#include "mtext/mtext_parser.h"
#include "tree_notation.h"

namespace tvr {
namespace {

using test::printable;

// The display text through the label's tree on the heap, whatever the size.
Text throughTree(std::u16string_view contents) {
    MTextItemArray root(contents, kGroupItem);
    parseMTextItem(root);
    return renderPlainText(root);
}

Text repeated(std::u16string_view unit, std::size_t size) {
    Text text;
    while (text.size() < size) text.append(unit);
    text.resize(size);
    return text;
}

Text nested(std::u16string_view open, std::u16string_view close, std::size_t size) {
    Text text;
    while (text.size() + open.size() + close.size() + 6 <= size) {
        text.insert(0, open);
        text.append(close);
    }
    return text.insert(text.size() / 2 + open.size() / 2, u"K1+200").substr(0, size);
}

// Both sides of the limit give what the tree shows: contents of the shapes that strain the
// decoding, cut at each size wherever the cut falls (in a code, between the braces of a group).
TEST(LabelDisplay, EitherReadShowsWhatTheTreeShows) {
    const std::size_t sizes[] = {kTreeReadLimit - 1, kTreeReadLimit, kTreeReadLimit + 1,
                                 kTreeReadLimit + 7};
    for (const std::size_t size : sizes) {
        const Text shapes[] = {
            repeated(u"K1+200.50 \x91CC\x7A0B\x6869 ", size),
            repeated(uR"(\H0.7x;K1+\P200\~\S1#2;\C1;.5\o)", size),
            repeated(uR"({\C1;K1+}{\H2.5;200.50})", size),
            repeated(u"a{}", size),
            repeated(uR"(K1\{A\}+200\\50\)", size),
            nested(u"a{", u"}", size),
            nested(u"{", u"}", size),
            nested(uR"({\H2.5;)", u"}", size),
            Text(size, u'{'),
        };
        for (const Text& contents : shapes) {
            EXPECT_EQ(labelDisplayText(contents), throughTree(contents))
                << "size " << size << ", contents from " << printable(contents.substr(0, 40));
        }
    }
}

// Labels whose reading is easy to get wrong, read as they are and past the limit.
TEST(LabelDisplay, TrickyLabelsOnEitherSideOfTheLimit) {
    const std::u16string_view labels[] = {
        uR"({\fSimSun|b0|i0|c134|p2;K1+200.50})",
        uR"(\A1;{\H2.5x;\C1;K0+120.75})",
        uR"({\fArial|b1|i0|c0|p34;DK12+345.678}\P{\H0.7x;\S1#2;})",
        uR"(\\\P{}{{}}\S1\\2;K1+200\)",
        u"}{\x01\x02\x03{\\{\\}}",
        uR"(\H)",
    };
    const Text padding(kTreeReadLimit, u'x');
    for (const std::u16string_view label : labels) {
        const Text read[] = {Text(label), Text(label) + padding, padding + Text(label),
                             u"{" + padding + Text(label) + u"}"};
        for (const Text& contents : read) {
            EXPECT_EQ(labelDisplayText(contents), throughTree(contents))
                << "label " << printable(Text(label)) << ", " << contents.size() << " units";
        }
    }
}

}  // namespace
}  // namespace tvr

#include "mtext/plain_text_decoder.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <thread>
#include <vector>

#include "mtext/mtext_item.h"
#include "mtext/mtext_parser.h"
#include "mtext/plain_text_renderer.h"
#include "tree_notation.h"

namespace tvr {
namespace {

using test::printable;

std::u16string throughTree(const std::u16string& contents) {
    MTextItemArray root(contents, kGroupItem);
    parseMTextItem(root);
    return renderPlainText(root);
}

// Random contents of every length up to past the short contents that decode on the stack,
// decoded in a mixed order so that long contents leave their lists to the next ones.
TEST(PlainTextDecoder, ShowsWhatTheRenderedTreeShows) {
    const std::u16string alphabet = u"{{{}}}\\\\\\\\PSSHfCT~;;#^/ab1.\x01\x02\x03\x4E2D";
    std::mt19937 random(20261216);
    for (int round = 0; round < 20000; ++round) {
        const std::size_t length = round % 7 == 0 ? random() % 600 : random() % 140;
        std::u16string contents(length, u' ');
        for (char16_t& c : contents) c = alphabet[random() % alphabet.size()];
        ASSERT_EQ(decodePlainText(contents), throughTree(contents))
            << "contents: " << printable(contents);
    }
}

TEST(PlainTextDecoder, ShowsLabelsAsTheirTreesDo) {
    const std::u16string labels[] = {
        u"",
        u"K1+200.50",
        uR"({\fSimSun|b0|i0|c134|p2;K1+200.50})",
        uR"({\H2;{\C1;K1}+200})",
        uR"(K1+200\S1\\2;)",
        u"x{{}}y{}{a}b}\\~",
        // Past the short contents, once as one long label and once as many groups.
        std::u16string(300, u'K') + uR"(\P{\C1;200})",
        std::u16string(200, u'{') + u"K1" + std::u16string(199, u'}'),
    };
    for (const std::u16string& label : labels) {
        EXPECT_EQ(decodePlainText(label), throughTree(label)) << "contents: " << printable(label);
    }
}

// Two threads decoding at once: one of them works in lists of its own.
TEST(PlainTextDecoder, DecodesOnTwoThreadsAtOnce) {
    std::u16string contents;
    for (int i = 0; i < 200; ++i) contents += uR"({\C1;K1+}{\H2.5;200.50}a{}\P)";
    const std::u16string expected = throughTree(contents);
    std::vector<int> wrong(2, 0);
    std::vector<std::thread> threads;
    for (int& count : wrong) {
        threads.emplace_back([&contents, &expected, &count] {
            for (int i = 0; i < 300; ++i) count += decodePlainText(contents) != expected ? 1 : 0;
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(wrong, std::vector<int>(2, 0));
}

}  // namespace
}  // namespace tvr

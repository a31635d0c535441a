#include "dxf/group_lexer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dxf {
namespace {

// The groups a lexer takes from `bytes`, one per line: "<line> <code>=<value>", up to its end or
// "malformed: <line>: <what>".
std::string lexed(const std::string& bytes) {
    GroupLexer lexer(bytes, 0, 1);
    std::string out;
    for (;;) {
        Group group;
        switch (lexer.next(group)) {
            case GroupLexer::Outcome::kGroup:
                out += std::to_string(group.line) + " " + std::to_string(group.code) + "=" +
                       std::string(group.value) + "\n";
                continue;
            case GroupLexer::Outcome::kMalformed:
                return out + "malformed: " + std::to_string(lexer.malformed().line) + ": " +
                       lexer.malformed().what;
            case GroupLexer::Outcome::kEnd:
                return out;
        }
    }
}

TEST(GroupLexerTest, TakesEveryGroupWhereverItsLinesFallAmongTheBlocksScanned) {
    // Lines are found 64 bytes at a time: values of every length around a block or two, after
    // code lines of every form, with both line endings, the last without one.
    const char* const codeLines[] = {"  1", "1", "   1  ", "0001"};
    std::string bytes;
    std::string expected;
    for (std::size_t length = 0; length <= 140; ++length) {
        const std::string ending = length % 3 == 0 ? "\r\n" : "\n";
        const std::string value(length, static_cast<char>('a' + length % 26));
        bytes += codeLines[length % 4] + ending + value + (length < 140 ? ending : "");
        expected += std::to_string(2 * length + 1) + " 1=" + value + "\n";
    }
    EXPECT_EQ(lexed(bytes), expected);
}

TEST(GroupLexerTest, SaysWhichLineIsNoGroupAndWhy) {
    const struct {
        std::string bytes;
        std::string lexed;
    } rows[] = {
        {"", ""},
        {"  0\nEOF\n 10\n",
         "1 0=EOF\nmalformed: 4: the file ends after group code 10, before "
         "its value: it is truncated"},
        {"  0\nEOF\nx\n", "1 0=EOF\nmalformed: 3: expected a group code, got 'x'"},
        {"1072\nx\n", "malformed: 1: group code 1072 is not a DXF group code"},
        {" 1071 \r\nx \r\n", "1 1071=x \n"},
        // Padding of any sensible width; a code line longer than any is refused unread.
        {std::string(200, ' ') + "1" + std::string(50, ' ') + "\nx\n", "1 1=x\n"},
        {std::string(300, ' ') + "1\nx\n",
         "malformed: 1: expected a group code, got '" + std::string(40, ' ') + "...'"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(lexed(row.bytes), row.lexed) << "bytes: " << row.bytes;
    }
}

}  // namespace
}  // namespace dxf

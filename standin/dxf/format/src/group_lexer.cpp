#include "dxf/group_lexer.h"

#include <charconv>

#include "byte_scan.h"
#include "standin/text.h"

namespace dxf {
namespace {

// The longest line taken for a group code: an integer of four digits at most, with whatever
// blanks a writer pads it with.
constexpr std::size_t kLongestCodeLine = 256;

// A code line in any form: an integer with blanks around it.
bool parseCode(std::string_view text, int& code) {
    text = standin::trimBlanks(text);
    if (text.empty()) return false;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), code);
    return error == std::errc() && end == text.data() + text.size();
}

}  // namespace

bool GroupLexer::plainCode(const char*& p, const char* end, int& code) {
    // Most files pad every code to three characters and end lines with LF ("  0", " 10",
    // "330"): such a line is taken whole, without a branch for each of its characters to
    // mispredict.
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    if (end - p >= 4 && p[3] == '\n' && isDigit(p[2])) {
        const bool digit0 = isDigit(p[0]);
        const bool digit1 = isDigit(p[1]);
        if (digit0 ? digit1 : p[0] == ' ' && (digit1 || p[1] == ' ')) {
            code =
                (digit0 ? (p[0] - '0') * 100 : 0) + (digit1 ? (p[1] - '0') * 10 : 0) + (p[2] - '0');
            p += 4;
            return true;
        }
    }
    const char* const padEnd =
        static_cast<std::size_t>(end - p) > kLongestCodeLine ? p + kLongestCodeLine : end;
    while (p != padEnd && *p == ' ') ++p;
    const char* const digits = p;
    code = 0;
    while (p != end && isDigit(*p) && p - digits < 4) code = code * 10 + (*p++ - '0');
    if (p == digits) return false;
    if (p != end && *p == '\r') ++p;
    if (p == end || *p != '\n') return false;
    ++p;
    return true;
}

GroupLexer::GroupLexer(std::string_view bytes, std::size_t begin, std::size_t firstLine)
    : bytes_(bytes), pos_(begin), line_(firstLine) {
    loadBlock(begin);
}

std::uint64_t GroupLexer::newlineBits(const char* p) {
    static_assert(kBlock == scan::kBlock);
    return scan::newlineBits(p);
}

void GroupLexer::loadLastBlock() {
    const char* const p = bytes_.data() + blockBegin_;
    newlines_ = 0;
    for (std::size_t i = 0; blockBegin_ + i < bytes_.size(); ++i) {
        newlines_ |= std::uint64_t{p[i] == '\n'} << i;
    }
}

bool GroupLexer::takeLine(std::string_view& line) {
    if (pos_ >= bytes_.size()) return false;
    const char* const start = bytes_.data() + pos_;
    const std::size_t newline = newlineFrom(pos_);
    if (newline == kNoNewline) {
        line = std::string_view(start, bytes_.size() - pos_);
        pos_ = bytes_.size();
        return true;
    }
    std::size_t length = newline - pos_;
    if (length > 0 && start[length - 1] == '\r') --length;
    line = std::string_view(start, length);
    pos_ = newline + 1;
    return true;
}

GroupLexer::Outcome GroupLexer::nextInAnyForm(Group& group) {
    group.line = line_;
    // A code line is a few characters. A longer one is refused without looking for its end:
    // in a file that is no drawing at all it may be hundreds of megabytes away.
    if (const std::string_view head = bytes_.substr(pos_, kLongestCodeLine + 1);
        head.size() > kLongestCodeLine && head.find('\n') == std::string_view::npos) {
        malformed_ = {line_, "expected a group code, got " + quoted(head)};
        return Outcome::kMalformed;
    }
    std::string_view codeText;
    if (!takeLine(codeText)) return Outcome::kEnd;
    if (!parseCode(codeText, group.code)) {
        malformed_ = {line_, "expected a group code, got " + quoted(codeText)};
        return Outcome::kMalformed;
    }
    if (group.code < 0 || group.code > kLargestCode) {
        malformed_ = {line_,
                      "group code " + std::to_string(group.code) + " is not a DXF group code"};
        return Outcome::kMalformed;
    }
    if (!takeLine(group.value)) {
        malformed_ = {line_ + 1, "the file ends after group code " + std::to_string(group.code) +
                                     ", before its value: it is truncated"};
        return Outcome::kMalformed;
    }
    line_ += 2;
    return Outcome::kGroup;
}

std::string quoted(std::string_view text) {
    std::string shown(text.substr(0, 40));
    for (char& c : shown) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    }
    if (text.size() > 40) shown += "...";
    return "'" + shown + "'";
}

}  // namespace dxf

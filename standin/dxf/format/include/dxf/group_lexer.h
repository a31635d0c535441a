// DXF bytes read as groups. A group is two lines: a group code, an integer of DXF's range
// (0 to 1071) with blanks allowed around it, and a value, the line without its ending
// (trailing spaces kept). Lines end with "\n" or "\r\n"; the last one may end without. A code
// line of more than 256 bytes is refused after reading only those: bytes that are no drawing
// (one endless line) are told apart without being read whole.
//
// The lexer knows lines and codes, nothing more: what a value must hold, and the records and
// sections that the groups make, are checked by Document (document.h), which reads a file
// through a lexer. GroupCursor (document.h) walks bytes that Document has checked.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace dxf {

constexpr int kLargestCode = 1071;

// One group: its code, its value line without the line ending (trailing spaces kept), and the
// 1-based line number of its code line. The value views the lexed bytes.
struct Group {
    int code = 0;
    std::string_view value;
    std::size_t line = 0;
};

// Two lines that are no group: the line where that shows, and what is wrong with it.
struct Malformed {
    std::size_t line = 0;
    std::string what;
};

class GroupLexer {
  public:
    // The groups of bytes[begin, end of bytes), numbering lines from `firstLine`. The bytes
    // must outlive the lexer.
    GroupLexer(std::string_view bytes, std::size_t begin, std::size_t firstLine);

    enum class Outcome { kGroup, kEnd, kMalformed };
    // Takes the next group. kEnd when no byte is left where a code line would begin;
    // kMalformed, with malformed() saying why, when the code line is no integer of DXF's range
    // or the bytes end before the value line (the position is then unspecified).
    Outcome next(Group& group) {
        // Nearly every group: a code line of the common form, and a value line with its ending.
        // Inline, as it is taken for every group of a file.
        const char* p = bytes_.data() + pos_;
        int code = 0;
        if (plainCode(p, bytes_.data() + bytes_.size(), code) && code <= kLargestCode) {
            const auto valueBegin = static_cast<std::size_t>(p - bytes_.data());
            if (const std::size_t newline = newlineFrom(valueBegin); newline != kNoNewline) {
                std::size_t length = newline - valueBegin;
                if (length > 0 && p[length - 1] == '\r') --length;
                group = {code, std::string_view(p, length), line_};
                pos_ = newline + 1;
                line_ += 2;
                return Outcome::kGroup;
            }
        }
        return nextInAnyForm(group);
    }
    const Malformed& malformed() const { return malformed_; }

    // Where the next group begins.
    std::size_t offset() const { return pos_; }

  private:
    // A code line in its common form: up to four digits after padding spaces. Moves `p` past
    // the line's ending; false (and `p` unspecified) for any other form.
    static bool plainCode(const char*& p, const char* end, int& code);
    // next() for a group whose lines are in any other form, or are no group.
    Outcome nextInAnyForm(Group& group);
    // The offset of the first '\n' at or after `from`, or kNoNewline. Asked for offsets that
    // only move forward, it finds them a block of bytes at a time (byte_scan.h).
    std::size_t newlineFrom(std::size_t from) {
        for (;;) {
            if (from - blockBegin_ < kBlock) {
                const std::uint64_t bits = newlines_ >> (from - blockBegin_);
                if (bits != 0) return from + static_cast<std::size_t>(std::countr_zero(bits));
                from = blockBegin_ + kBlock;
            }
            if (from >= bytes_.size()) return kNoNewline;
            loadBlock(from);
        }
    }
    // Finds the newlines of the block of bytes from `from` on.
    void loadBlock(std::size_t from) {
        blockBegin_ = from;
        if (from < bytes_.size() && bytes_.size() - from >= kBlock) {
            newlines_ = newlineBits(bytes_.data() + from);
        } else {
            loadLastBlock();
        }
    }
    // loadBlock for the last bytes, fewer than a block, beyond which nothing may be read.
    void loadLastBlock();
    // byte_scan.h's, for the kBlock bytes from p.
    static std::uint64_t newlineBits(const char* p);
    // Takes the line at pos_ (false when no byte is left) and moves past its ending.
    bool takeLine(std::string_view& line);

    static constexpr std::size_t kBlock = 64;
    static constexpr std::size_t kNoNewline = std::string_view::npos;

    std::string_view bytes_;
    std::size_t pos_;
    std::size_t line_;
    std::size_t blockBegin_;  // where the block of newlines_ begins
    std::uint64_t newlines_;  // bit i: whether the byte at blockBegin_ + i is a '\n'
    Malformed malformed_;
};

// A line as a message quotes it: at most 40 bytes, control characters as '?', in quotes.
std::string quoted(std::string_view text);

}  // namespace dxf

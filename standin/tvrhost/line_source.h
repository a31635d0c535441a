// Where tvrhost's lines come from: a script (a file or a pipe), read as plain lines of bounded
// length, or a person at a terminal, who edits each line and recalls earlier ones (libedit).
//
// A line is at most kMaxLineBytes long, its line feed not counted; a longer one is reported as
// TooLong after reading no more than one byte past the limit, so an endless line (/dev/zero)
// costs no more memory than a short one and is never shown.
#pragma once

#include <cstddef>
#include <istream>
#include <string>

namespace tvrhost {

inline constexpr std::size_t kMaxLineBytes = std::size_t{64} * 1024;

struct SourceLine {
    enum class Kind {
        Text,       // a line, without its line feed
        End,        // the input is over: the end of a script, a terminal that went away
        TooLong,    // a line longer than kMaxLineBytes
        Cancel,     // the Esc key
        Interrupt,  // Ctrl-C
        Quit,       // Ctrl-D on an empty line; the terminal is still there
    };
    Kind kind = Kind::End;
    std::string text;
};

class LineSource {
  public:
    virtual ~LineSource() = default;
    // The next line. A source that showsPrompts() shows prompt itself (the last line of what
    // the user is asked); shown says that the host has already printed it on the screen.
    virtual SourceLine next(const std::string& prompt, bool shown) = 0;
    virtual bool showsPrompts() const { return false; }
};

// Lines of a stream, split at line feeds. The stream must outlive the source.
class StreamLines : public LineSource {
  public:
    explicit StreamLines(std::istream& in) : in_(in) {}
    SourceLine next(const std::string& prompt, bool shown) override;

  private:
    std::istream& in_;
    bool skipping_ = false;  // the rest of a line that was too long
};

}  // namespace tvrhost

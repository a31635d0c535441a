// The one stream of lines that tvrhost reads: commands at the "Command: " prompt and the
// answers to a running command's prompts come from it in order, so a script holds both.
//
// A person at a terminal sees each prompt before typing; the line typed is already on the
// screen, so it is only recorded (the command line's history holds it). For a script (a file, or
// standard input that is not a terminal) the line read is printed after its prompt instead, so the
// output reads as the transcript of a session. Blank lines and lines starting with # are skipped; a
// carriage return before the line feed and a UTF-8 byte order mark at the start are dropped.
//
// A line longer than kMaxLineBytes stops a script, naming its file and line; at a terminal it is
// refused and asked again. Esc and Ctrl-C at a terminal are shown as "*Cancel*".
//
// Everything shown goes out with its control characters (but tab, line feed and carriage
// return) made visible, ^[ for an Esc, so no text read from a script or a drawing can drive the
// terminal.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "line_source.h"

namespace tvrhost {

class LineReader {
  public:
    using Print = std::function<void(const std::string&)>;

    // name names the source in messages ("demo.tvr", "<stdin>"). Reads from source; everything
    // shown goes through print, what is on the screen already (a typed line, a prompt that the
    // source shows) through record. The source must outlive the reader.
    LineReader(LineSource& source, std::string name, bool interactive, Print print, Print record);

    // Shows prompt, unless the host already printed it (shown), and returns the next line that
    // is neither blank nor a comment, or why there is none: End at the end of input and after
    // fail(); at a terminal also Cancel (Esc), Interrupt (Ctrl-C) and Quit (Ctrl-D).
    SourceLine read(const std::string& prompt, bool shown = false);

    bool interactive() const { return interactive_; }
    // "name:N" for the line last read.
    std::string where() const;
    void print(const std::string& text) const;

    // Stops a script at its first bad line: prints the message and ends the input.
    void fail(const std::string& message);
    bool failed() const { return failed_; }

  private:
    LineSource& source_;
    std::string name_;
    bool interactive_;
    Print print_;
    Print record_;
    std::size_t line_ = 0;
    bool failed_ = false;
};

// text with every control character other than tab, line feed and carriage return, and every
// C1 control, in a visible form: ^[ for Esc, ^? for Delete, <U+009B> for a C1 control.
std::string visible(const std::string& text);

}  // namespace tvrhost

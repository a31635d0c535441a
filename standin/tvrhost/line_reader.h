// The one stream of lines that tvrhost reads: commands at the "Command: " prompt and the
// answers to a running command's prompts come from it in order, so a script holds both.
//
// A person at a terminal sees each prompt before typing; the line typed is already on the
// screen, so it is only recorded (the command line's history holds it). For a script (a file, or
// standard input that is not a terminal) the line read is printed after its prompt instead, so the
// output reads as the transcript of a session. Blank lines and lines starting with # are skipped; a
// carriage return before the line feed and a UTF-8 byte order mark at the start are dropped.
#pragma once

#include <functional>
#include <istream>
#include <optional>
#include <string>

namespace tvrhost {

class LineReader {
  public:
    using Print = std::function<void(const std::string&)>;

    // name names the source in messages ("demo.tvr", "<stdin>"). Reads in; everything shown
    // goes through print, a typed line through record. The stream must outlive the reader.
    LineReader(std::istream& in, std::string name, bool interactive, Print print, Print record);

    // Shows prompt, unless the host already printed it (shown), and returns the next line that
    // is neither blank nor a comment; nothing at the end of input or after fail().
    std::optional<std::string> read(const std::string& prompt, bool shown = false);

    bool interactive() const { return interactive_; }
    // "name:N" for the line last read.
    std::string where() const;
    void print(const std::string& text) const { print_(text); }

    // Stops a script at its first bad line: prints the message and ends the input.
    void fail(const std::string& message);
    bool failed() const { return failed_; }

  private:
    std::istream& in_;
    std::string name_;
    bool interactive_;
    Print print_;
    Print record_;
    std::size_t line_ = 0;
    bool failed_ = false;
};

}  // namespace tvrhost

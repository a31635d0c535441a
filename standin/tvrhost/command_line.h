// The command line of one tvrhost run: where its lines come from, the reader over them, the
// user's input that a running command's prompts read, and the session that the host prints
// through. A person at a terminal gets line editing; a script, the page, or a terminal whose
// output goes to a file is read as plain lines.
//
// The pieces form a loop: the session reads the user's input, which reads lines from the reader,
// which prints through the session. They are members built in that order in one constructor;
// the reader's printing refers to the session member and is first used after construction.
#pragma once

#include <iosfwd>
#include <memory>
#include <optional>
#include <string>

#include "console_input.h"
#include "line_reader.h"
#include "line_source.h"
#include "page_channel.h"
#include "standin/session.h"

namespace tvrhost {

struct LineOrigin {
    std::istream* lines = nullptr;  // a script, standard input, or the page's lines
    std::string name;               // names it in messages: "demo.tvr", "<stdin>", "<page>"
    bool interactive = false;       // a person answers: mistakes are explained, not fatal
};

class CommandLine {
  public:
    // page: the page that drives the host with --serve, else null. Prints to standard output.
    CommandLine(AcDbDatabase& database, const LineOrigin& origin, PageChannel* page);
    CommandLine(const CommandLine&) = delete;
    CommandLine& operator=(const CommandLine&) = delete;

    LineReader& reader() { return reader_; }
    ConsoleInput& console() { return console_; }
    standin::Session& session() { return session_; }

  private:
    std::unique_ptr<LineSource> source_;
    LineReader reader_;
    ConsoleInput console_;
    std::optional<PageInput> page_;
    standin::Session session_;
};

}  // namespace tvrhost

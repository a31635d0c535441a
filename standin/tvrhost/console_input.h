// The user of a running command at tvrhost: picks, drag samples and Escape, read as lines of
// user_input.h's syntax from the LineReader that also gives the commands.
//
// The host's selection prints its prompt on the command line before it asks; a drag asks with
// an empty prompt. `help` lists the answers and asks again. A line that is not an answer, or a
// pick that selects nothing, is explained and asked again at a terminal; in a script it stops the
// script (LineReader::fail) and is taken as Escape, so the command ends and changes nothing. The
// end of the input, Esc and Ctrl-D are Escape too; Ctrl-C is Escape for every prompt left in the
// running command, until commandEnded().
#pragma once

#include <string>

#include "line_reader.h"
#include "standin/user_input.h"

namespace tvrhost {

class ConsoleInput : public standin::UserInput {
  public:
    explicit ConsoleInput(LineReader& reader) : reader_(reader) {}
    standin::InputEvent nextEvent(const std::string& prompt) override;
    standin::MissedPick missedPick(const std::string& reason) override;
    // Back at the "Command: " prompt: a Ctrl-C no longer cancels.
    void commandEnded() { interrupted_ = false; }

  private:
    LineReader& reader_;
    bool interrupted_ = false;
};

// True when the line asks for help: "help", in any case.
bool asksForHelp(const std::string& line);

}  // namespace tvrhost

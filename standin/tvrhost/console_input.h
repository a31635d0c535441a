// The user of a running command at tvrhost: picks, drag samples and Escape, read as lines of
// user_input.h's syntax from the LineReader that also gives the commands.
//
// The host's selection prints its prompt on the command line before it asks; a drag asks with
// an empty prompt. A line that is not an answer is explained and asked again at a terminal; in a
// script it stops the script (LineReader::fail) and is taken as Escape, so the command ends and
// changes nothing. The end of the input is Escape too.
#pragma once

#include <string>

#include "line_reader.h"
#include "standin/user_input.h"

namespace tvrhost {

class ConsoleInput : public standin::UserInput {
  public:
    explicit ConsoleInput(LineReader& reader) : reader_(reader) {}
    standin::InputEvent nextEvent(const std::string& prompt) override;

  private:
    LineReader& reader_;
};

}  // namespace tvrhost

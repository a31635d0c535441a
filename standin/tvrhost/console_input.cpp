/*
 * Turns input lines into the events that a running command waits for. nextEvent() reads until a
 * line gives an event or the input is broken off; a mistake is explained and asked again when the
 * reader is interactive, else it fails the reader and cancels. An interrupt is remembered across
 * calls until commandEnded() clears it.
 */
#include "console_input.h"

#include <sstream>

namespace tvrhost {

namespace {

// A drag shows no prompt of its own; a person at a terminal is told what it takes.
constexpr char kDragPrompt[] = "Place it (move X,Y | click X,Y | escape): ";

std::string withoutLeadingLineFeeds(const std::string& prompt) {
    std::size_t start = prompt.find_first_not_of("\r\n");
    return start == std::string::npos ? "" : prompt.substr(start);
}

}  // namespace

bool asksForHelp(const std::string& line) {
    std::istringstream words(line);
    std::string first, more;
    // The line must be this one word: "help me" is not a call for help.
    if (!(words >> first) || (words >> more) || first.size() != 4) return false;
    for (std::size_t i = 0; i < 4; ++i) {
        // Setting bit 0x20 turns a capital into its small letter, so "HELP" matches too.
        if ((first[i] | 0x20) != "help"[i]) return false;
    }
    return true;
}

standin::InputEvent ConsoleInput::nextEvent(const std::string& prompt) {
    // After an interrupt no more lines are read: each further prompt is cancelled at once.
    if (interrupted_) return standin::cancel();
    // The host's selection has printed its prompt on the command line already.
    std::string shownPrompt = prompt.empty() && reader_.interactive() ? kDragPrompt : prompt;
    // Only a prompt handed in by the caller is on the screen already; the drag prompt put in above
    // is not.
    bool shown = !prompt.empty();
    for (;;) {
        SourceLine line = reader_.read(shownPrompt, shown);
        // From the second time on, the prompt is asked without its leading line breaks and has to
        // be shown again.
        shownPrompt = withoutLeadingLineFeeds(shownPrompt);
        shown = false;
        if (line.kind == SourceLine::Kind::Interrupt) interrupted_ = true;
        if (line.kind != SourceLine::Kind::Text) return standin::cancel();
        if (asksForHelp(line.text)) {
            reader_.print(std::string("Answers:\n") + standin::kAnswerHelp);
            continue;
        }
        auto parsed = standin::parseInputLine(line.text);
        if (parsed && *parsed) return **parsed;
        // The line parsed but holds no event: ask again without a complaint.
        if (parsed) continue;
        if (!reader_.interactive()) {
            reader_.fail(reader_.where() + ": " + parsed.error());
            return standin::cancel();
        }
        reader_.print(parsed.error() + "\n");
    }
}

standin::MissedPick ConsoleInput::missedPick(const std::string& reason) {
    if (!reader_.interactive()) {
        reader_.fail(reader_.where() + ": " + reason);
        // Cancelling ends the pick, where asking again would take the script's next line as the
        // answer.
        return standin::MissedPick::Cancel;
    }
    reader_.print(reason + "\n");
    return standin::MissedPick::AskAgain;
}

}  // namespace tvrhost

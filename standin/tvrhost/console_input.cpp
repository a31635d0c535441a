#include "console_input.h"

namespace tvrhost {

namespace {

// A drag shows no prompt of its own; a person at a terminal is told what it takes.
constexpr char kDragPrompt[] = "Place it (move X,Y | click X,Y | escape): ";

}  // namespace

standin::InputEvent ConsoleInput::nextEvent(const std::string& prompt) {
    // The host's selection has printed its prompt on the command line already.
    std::string shownPrompt = prompt.empty() && reader_.interactive() ? kDragPrompt : prompt;
    bool shown = !prompt.empty();
    for (;;) {
        std::optional<std::string> line = reader_.read(shownPrompt, shown);
        if (!line) return standin::cancel();
        standin::ParsedEvent parsed = standin::parseInputLine(*line);
        if (parsed.event) return *parsed.event;
        if (parsed.error.empty()) continue;
        if (!reader_.interactive()) {
            reader_.fail(reader_.where() + ": " + parsed.error);
            return standin::cancel();
        }
        reader_.print(parsed.error + "\n");
        std::size_t start = shownPrompt.find_first_not_of("\r\n");
        shownPrompt = start == std::string::npos ? "" : shownPrompt.substr(start);
        shown = false;
    }
}

}  // namespace tvrhost

/*
 * Chooses where lines come from and ties the reader, the user's input and the session together.
 * Text that the reader prints goes out through the session, and the session's prompts are answered
 * by the page's input if there is a page, else by the console's.
 */
#include "command_line.h"

#include <iostream>

#include "terminal_source.h"
#include "this_process.h"

namespace tvrhost {
namespace {

std::unique_ptr<LineSource> lineSource(const LineOrigin& origin, bool page) {
    // Line editing needs a person, no page and a terminal to draw on; if one is lacking, the
    // stream is read plainly.
    if (origin.interactive && !page && standardOutputIsTerminal()) {
        return terminalLineSource(*origin.lines);
    }
    return std::make_unique<StreamLines>(*origin.lines);
}

}  // namespace

CommandLine::CommandLine(AcDbDatabase& database, const LineOrigin& origin, PageChannel* page)
    : source_(lineSource(origin, page != nullptr)),
      reader_(
          *source_, origin.name, origin.interactive,
          [this](const std::string& text) { session_.printUtf8(text); },
          [this, page](const std::string& text) {
              // A line typed at the terminal is on the screen already; one from the page is not.
              if (page == nullptr) session_.echoTo(nullptr);
              session_.printUtf8(text);
              session_.echoTo(&std::cout);
          }),
      console_(reader_),
      page_(page != nullptr ? std::optional<PageInput>(std::in_place, *page, console_)
                            : std::nullopt),
      session_(database, page_ ? static_cast<standin::UserInput&>(*page_) : console_) {
    session_.echoTo(&std::cout);
    session_.reportPlacements(true);
}

}  // namespace tvrhost

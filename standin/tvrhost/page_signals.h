// While the page drives the host (--serve), Ctrl-C is the terminal's Ctrl-C, cancelling the
// running command or, at "Command: ", quitting as quit does; a request to end the program (SIGTERM,
// a console's close) ends the input. POSIX systems: page_signals_posix.cpp (a thread takes the
// signals); Windows: page_signals_win32.cpp (a console control handler).
#pragma once

#include <memory>

#include "page_channel.h"

namespace tvrhost {

class PageSignals {
  public:
    // Before any other thread starts, so that every thread inherits what it sets.
    explicit PageSignals(PageChannel& channel);
    ~PageSignals();
    PageSignals(const PageSignals&) = delete;
    PageSignals& operator=(const PageSignals&) = delete;

  private:
    struct Watch;
    std::unique_ptr<Watch> watch_;
};

}  // namespace tvrhost

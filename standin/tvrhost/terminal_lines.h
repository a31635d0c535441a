// Lines typed by a person at a terminal, with the line editing and history of libedit: the
// arrow keys move in the line and recall earlier lines, Ctrl-A/Ctrl-E/Ctrl-K and the other emacs
// keys edit. libedit rather than GNU readline: its BSD licence lets anyone who builds on this
// code keep their own licence, and its native interface lets the host read the keys itself.
//
// The host reads the keys itself because three of them end a line without a text, as at a CAD
// command line: Esc (Cancel), Ctrl-C (Interrupt) and Ctrl-D on an empty line (Quit). An Esc
// is taken as the Esc key unless a CSI or SS3 sequence follows at once (what the arrow, Home,
// End and function keys send), so Alt-key combinations cancel too; a key that libedit does not
// know (F5, Insert) is swallowed whole, never put into the line. Ctrl-C is a SIGINT, caught only
// while a line is being read.
//
// Standard input and output must be a terminal. One TerminalLines at a time.
#pragma once

#include <histedit.h>

#include <deque>
#include <string>

#include "line_source.h"

namespace tvrhost {

class TerminalLines : public LineSource {
  public:
    TerminalLines();
    ~TerminalLines() override;
    TerminalLines(const TerminalLines&) = delete;
    TerminalLines& operator=(const TerminalLines&) = delete;

    SourceLine next(const std::string& prompt, bool shown) override;
    bool showsPrompts() const override { return true; }

  private:
    enum class Stop { None, Cancel, Interrupt, Closed };

    static int readCharacter(EditLine* editor, wchar_t* character);
    static char* promptOf(EditLine* editor);
    // The next byte typed: 1, 0 when the terminal went away, -1 when a stop key ends the line.
    int readByte(unsigned char& byte, int timeoutMs);
    // After ESC [: reads the rest of the sequence and queues what libedit is to see of it.
    // 1 when queued, 0 when swallowed, -1 when a stop key ends the line.
    int readControlSequence();

    EditLine* editor_ = nullptr;
    History* history_ = nullptr;
    std::string prompt_;
    Stop stop_ = Stop::None;
    std::deque<unsigned char> pending_;  // read ahead after an Esc, for the next character
};

}  // namespace tvrhost

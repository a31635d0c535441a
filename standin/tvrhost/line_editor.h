// The line a person types at a console that tvrhost edits itself (the Windows console; a POSIX
// terminal has libedit): the text as UTF-16 code units with a cursor between them, and the lines
// entered before, to recall. Nothing here touches the screen: after each key the caller shows
// text() with the cursor at cursor().
//
// The cursor never splits a surrogate pair: it moves and deletes a character at a time. The text
// holds at most kMaxLineBytes + 1 units, so that a line too long to enter (the reader refuses a
// line longer than kMaxLineBytes) is known as such while a paste of any size costs no more; the
// history keeps the last kHistoryLines lines.
#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>

namespace tvrhost {

class LineEditor {
  public:
    static constexpr std::size_t kHistoryLines = 500;

    // Inserts text at the cursor and moves the cursor past it.
    void insert(std::u16string_view text);
    void left();
    void right();
    void home();
    void end();
    // Deletes the character before the cursor (Backspace), or under it (Delete).
    void backspace();
    void erase();
    // Shows the line entered before the one shown (Up), or after it (Down): past the newest, the
    // line that was being typed before Up, as it was left.
    void previous();
    void next();
    // Ends the line: returns it, adds it to the history unless it is blank or the newest line
    // already there, and starts an empty one.
    std::u16string enter();
    // Drops the line typed (Esc, Ctrl-C) and starts an empty one; the history stays.
    void clear();

    const std::u16string& text() const { return text_; }
    std::size_t cursor() const { return cursor_; }

  private:
    void show(const std::u16string& line);

    std::u16string text_;
    std::size_t cursor_ = 0;
    std::deque<std::u16string> history_;
    std::size_t shown_ = 0;  // the history line shown; history_.size() for the line being typed
    std::u16string typing_;  // the line being typed while an older one is shown
};

}  // namespace tvrhost

// The terminal's lines (terminal_source.h) on Windows: the console's keys, read one by one as
// input records and edited by tvrhost itself (line_editor.h), as libedit does at a POSIX
// terminal. The arrow keys, Home, End, Backspace and Delete edit, Up and Down recall; Esc ends
// the line as Cancel, Ctrl+C as Interrupt, Ctrl+D or Ctrl+Z on an empty line as Quit.
//
// Not the console's own line input (ReadConsoleW in its cooked mode), which edits and recalls
// but keeps Esc, which clears the line, and makes Ctrl+C a signal that ends the read: the wake-up
// mask of CONSOLE_READCONSOLE_CONTROL ends a read at a control character, but Windows' console
// handles Esc as an editing key before it looks at the mask. Nor a library: Debian builds no line
// editor for MinGW. While a line is read the console's input is raw (no line input, echo or
// Ctrl+C processing), and as it was again after.
//
// The line is drawn with the console's own calls, which wrap it and measure its characters
// (a Chinese character takes two cells): the text before the cursor, then the rest, from where
// the line starts, then blanks over what is left of the previous drawing. The buffer is scrolled
// first, if need be, so that the line fits below its start and its start stays where it is.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <string_view>

#include "line_editor.h"
#include "standin/utf.h"
#include "terminal_source.h"

namespace tvrhost {
namespace {

constexpr DWORD kRawModeOff = ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT | ENABLE_PROCESSED_INPUT |
                              ENABLE_MOUSE_INPUT | ENABLE_WINDOW_INPUT |
                              ENABLE_VIRTUAL_TERMINAL_INPUT;
constexpr char16_t kCtrlC = 0x03, kCtrlD = 0x04, kCtrlZ = 0x1A, kDelete = 0x7F;

// The console's input mode for as long as a line is read, and as it was again after.
class RawInput {
  public:
    explicit RawInput(HANDLE in) : in_(in), ok_(GetConsoleMode(in, &saved_) != 0) {
        if (ok_) SetConsoleMode(in_, saved_ & ~kRawModeOff);
    }
    ~RawInput() {
        if (ok_) SetConsoleMode(in_, saved_);
    }
    RawInput(const RawInput&) = delete;  // one restores the mode
    RawInput& operator=(const RawInput&) = delete;
    bool ok() const { return ok_; }

  private:
    HANDLE in_;
    DWORD saved_ = 0;
    bool ok_;
};

class ConsoleLines : public LineSource {
  public:
    ConsoleLines() : in_(GetStdHandle(STD_INPUT_HANDLE)), out_(GetStdHandle(STD_OUTPUT_HANDLE)) {}
    SourceLine next(const std::string& prompt, bool shown) override;
    bool showsPrompts() const override { return true; }

  private:
    enum class Key { Edited, Enter, Cancel, Interrupt, Quit, Ignored };
    Key apply(const KEY_EVENT_RECORD& key);
    void draw();
    void write(std::u16string_view text);
    COORD cursorAt() const;
    // Ends the line on the screen: the cursor after its text.
    void leave();

    HANDLE in_;
    HANDLE out_;
    LineEditor editor_;
    COORD start_{};     // where the line starts, after the prompt
    COORD drawnEnd_{};  // where the last drawing of it ended
};

SourceLine ConsoleLines::next(const std::string& prompt, bool shown) {
    // What the host printed goes out first, so that the line starts after it.
    std::cout.flush();
    std::fflush(stdout);
    RawInput raw(in_);
    if (!raw.ok()) return {SourceLine::Kind::End, {}};
    // The prompt, unless the host has shown it, and a space after it, as libedit shows it.
    std::string ask = shown ? "" : prompt;
    if (!prompt.empty() && prompt.back() != ' ') ask += ' ';
    write(standin::fromUtf8(ask));
    start_ = drawnEnd_ = cursorAt();
    editor_.clear();
    for (;;) {
        INPUT_RECORD record{};
        DWORD count = 0;
        if (!ReadConsoleInputW(in_, &record, 1, &count) || count == 0) {
            leave();
            return {SourceLine::Kind::End, {}};
        }
        if (record.EventType != KEY_EVENT) continue;
        switch (apply(record.Event.KeyEvent)) {
            case Key::Edited:
                break;
            case Key::Ignored:
                continue;
            case Key::Enter: {
                leave();
                write(u"\r\n");
                std::string line = standin::toUtf8(editor_.enter());
                if (line.size() > kMaxLineBytes) return {SourceLine::Kind::TooLong, {}};
                return {SourceLine::Kind::Text, std::move(line)};
            }
            case Key::Cancel:
                leave();
                return {SourceLine::Kind::Cancel, {}};
            case Key::Interrupt:
                leave();
                return {SourceLine::Kind::Interrupt, {}};
            case Key::Quit:
                return {SourceLine::Kind::Quit, {}};
        }
        // Keys that are already waiting (a paste, a held key) are taken before the line is
        // drawn again.
        DWORD waiting = 0;
        if (!GetNumberOfConsoleInputEvents(in_, &waiting) || waiting == 0) draw();
    }
}

ConsoleLines::Key ConsoleLines::apply(const KEY_EVENT_RECORD& key) {
    const char16_t typed = static_cast<char16_t>(key.uChar.UnicodeChar);
    // A character typed as Alt and digits on the number pad comes as Alt is let go.
    if (!key.bKeyDown) {
        if (key.wVirtualKeyCode != VK_MENU || typed == 0) return Key::Ignored;
        editor_.insert(std::u16string_view(&typed, 1));
        return Key::Edited;
    }
    switch (key.wVirtualKeyCode) {
        case VK_RETURN:
            return Key::Enter;
        case VK_ESCAPE:
            return Key::Cancel;
        default:
            break;
    }
    if (typed == kCtrlC) return Key::Interrupt;
    if ((typed == kCtrlD || typed == kCtrlZ) && editor_.text().empty()) return Key::Quit;
    const int times = std::max<int>(1, key.wRepeatCount);
    for (int i = 0; i < times; ++i) {
        switch (key.wVirtualKeyCode) {
            case VK_LEFT:
                editor_.left();
                break;
            case VK_RIGHT:
                editor_.right();
                break;
            case VK_HOME:
                editor_.home();
                break;
            case VK_END:
                editor_.end();
                break;
            case VK_UP:
                editor_.previous();
                break;
            case VK_DOWN:
                editor_.next();
                break;
            case VK_BACK:
                editor_.backspace();
                break;
            case VK_DELETE:
                editor_.erase();
                break;
            default:
                if (typed == kCtrlD) {
                    editor_.erase();
                } else if (typed >= 0x20 && typed != kDelete) {
                    editor_.insert(std::u16string_view(&typed, 1));
                } else {
                    return Key::Ignored;
                }
        }
    }
    return Key::Edited;
}

void ConsoleLines::draw() {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!GetConsoleScreenBufferInfo(out_, &info) || info.dwSize.X <= 0) return;
    const std::u16string& text = editor_.text();
    // At most two cells a unit, and the cell the cursor takes after the last.
    const long cells = start_.X + 2 * static_cast<long>(text.size()) + 1;
    const long rows = cells / info.dwSize.X + 1;
    const long over = std::min<long>(start_.Y + rows - info.dwSize.Y, start_.Y);
    if (over > 0) {
        SetConsoleCursorPosition(out_, COORD{0, static_cast<SHORT>(info.dwSize.Y - 1)});
        write(std::u16string(static_cast<std::size_t>(over), u'\n'));
        start_.Y = static_cast<SHORT>(start_.Y - over);
        drawnEnd_.Y = static_cast<SHORT>(std::max<long>(0, drawnEnd_.Y - over));
    }
    SetConsoleCursorPosition(out_, start_);
    write(std::u16string_view(text).substr(0, editor_.cursor()));
    const COORD cursor = cursorAt();
    write(std::u16string_view(text).substr(editor_.cursor()));
    const COORD end = cursorAt();
    const long left =
        (drawnEnd_.Y - end.Y) * static_cast<long>(info.dwSize.X) + drawnEnd_.X - end.X;
    if (left > 0) {
        DWORD blanked = 0;
        FillConsoleOutputCharacterW(out_, L' ', static_cast<DWORD>(left), end, &blanked);
    }
    drawnEnd_ = end;
    SetConsoleCursorPosition(out_, cursor);
}

void ConsoleLines::leave() {
    editor_.end();
    draw();
}

void ConsoleLines::write(std::u16string_view text) {
    // In pieces, as the console takes a bounded amount at a time, never splitting a pair.
    constexpr std::size_t kPiece = 4096;
    while (!text.empty()) {
        std::size_t size = std::min(text.size(), kPiece);
        if (size < text.size() && text[size - 1] >= 0xD800 && text[size - 1] <= 0xDBFF) --size;
        DWORD written = 0;
        if (!WriteConsoleW(out_, reinterpret_cast<const wchar_t*>(text.data()),
                           static_cast<DWORD>(size), &written, nullptr)) {
            return;
        }
        text.remove_prefix(size);
    }
}

COORD ConsoleLines::cursorAt() const {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    GetConsoleScreenBufferInfo(out_, &info);
    return info.dwCursorPosition;
}

}  // namespace

std::unique_ptr<LineSource> terminalLineSource(std::istream&) {
    return std::make_unique<ConsoleLines>();
}

}  // namespace tvrhost

// tvrhost end to end (tvrhost_fixture.h) where the Windows build differs: at a console it edits
// the lines itself.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "standin/unique_handle.h"
#include "standin/utf.h"
#include "standin/windows_text.h"
#include "tvrhost_fixture.h"

namespace tvrhost_test {
namespace {

// Keys of a console, each one UTF-16 unit for Console::type: a key without a character is
// U+E000 plus its virtual-key code; Esc, Enter, Backspace and Ctrl+C are their characters.
const std::u16string kEsc = u"\x1b", kEnter = u"\r", kCtrlC = u"\x03";
const std::u16string kLeft = {char16_t(0xE000 + VK_LEFT)}, kUp = {char16_t(0xE000 + VK_UP)},
                     kF5 = {char16_t(0xE000 + VK_F5)};

// A person at a Windows console: tvrhost.exe runs in a console of its own, made without a
// window; the test attaches to it, types by writing key presses into its input as input
// records, and reads what the screen shows. Each key is typed after the program has shown what
// the step waits for, as a person reads before typing.
class Console {
  public:
    Console(const std::string& program, const std::vector<std::string>& args, const fs::path& cwd) {
        std::wstring commandLine = L"\"" + standin::toWide(program) + L"\"";
        for (const std::string& arg : args) commandLine += L" \"" + standin::toWide(arg) + L"\"";
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION child{};
        if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW,
                            nullptr, cwd.c_str(), &startup, &child)) {
            return;
        }
        process_ = standin::UniqueHandle(child.hProcess);
        CloseHandle(child.hThread);
        // The child's console exists once the child has started.
        FreeConsole();
        for (int tries = 0; tries < 500 && !AttachConsole(child.dwProcessId); ++tries) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        constexpr DWORD kShare = FILE_SHARE_READ | FILE_SHARE_WRITE;
        in_ = standin::UniqueHandle(CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, kShare,
                                                nullptr, OPEN_EXISTING, 0, nullptr));
        out_ = standin::UniqueHandle(CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, kShare,
                                                 nullptr, OPEN_EXISTING, 0, nullptr));
        // Room for the whole session, so that nothing shown scrolls away.
        SetConsoleScreenBufferSize(out_.get(), COORD{100, 1000});
    }
    ~Console() {
        if (process_ && WaitForSingleObject(process_.get(), 0) != WAIT_OBJECT_0) {
            TerminateProcess(process_.get(), 1);
        }
        in_ = {};
        out_ = {};
        FreeConsole();
    }
    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;

    bool ready() const { return process_ && in_ && out_; }

    void type(std::u16string_view keys) {
        for (char16_t key : keys) {
            INPUT_RECORD press[2]{};
            for (int i = 0; i < 2; ++i) {
                KEY_EVENT_RECORD& event = press[i].Event.KeyEvent;
                press[i].EventType = KEY_EVENT;
                event.bKeyDown = i == 0;
                event.wRepeatCount = 1;
                if (key >= 0xE000 && key <= 0xE0FF) {
                    event.wVirtualKeyCode = static_cast<WORD>(key - 0xE000);
                } else {
                    event.uChar.UnicodeChar = static_cast<WCHAR>(key);
                    event.wVirtualKeyCode = key == u'\r'  ? VK_RETURN
                                            : key == 0x1b ? VK_ESCAPE
                                            : key == 0x03 ? 'C'
                                                          : 0;
                    if (key == 0x03) event.dwControlKeyState = LEFT_CTRL_PRESSED;
                }
            }
            DWORD written = 0;
            ASSERT_TRUE(WriteConsoleInputW(in_.get(), press, 2, &written));
        }
    }
    // Waits until the screen shows text after what earlier waits matched; false when the
    // program ends first, or shows nothing new for a minute (a hang), and from then on, so that
    // a test stops at its first missed step.
    bool waitFor(const std::string& text) {
        if (missed_) return false;
        auto lastChange = std::chrono::steady_clock::now();
        std::string before;
        for (;;) {
            const std::string now = shown();
            std::size_t found = now.find(text, matched_);
            if (found != std::string::npos) {
                matched_ = found + text.size();
                return true;
            }
            if (now != before) {
                before = now;
                lastChange = std::chrono::steady_clock::now();
            }
            if (WaitForSingleObject(process_.get(), 20) == WAIT_OBJECT_0 ||
                std::chrono::steady_clock::now() - lastChange > std::chrono::minutes(1)) {
                missed_ = true;
                return false;
            }
        }
    }
    void answer(const std::string& text, std::u16string_view keys) {
        ASSERT_TRUE(waitFor(text)) << "never shown: " << text << "\n" << shown();
        type(keys);
    }
    // The program's exit status once it ends (-1 if it has not within a minute).
    int finish() {
        DWORD status = 0;
        if (WaitForSingleObject(process_.get(), 60000) != WAIT_OBJECT_0 ||
            !GetExitCodeProcess(process_.get(), &status)) {
            return -1;
        }
        return static_cast<int>(status);
    }
    // The screen's rows up to the cursor's, in UTF-8, blanks at their ends left out but on the
    // cursor's row those before the cursor (a prompt ends with one).
    std::string shown() const {
        CONSOLE_SCREEN_BUFFER_INFO info{};
        if (!GetConsoleScreenBufferInfo(out_.get(), &info)) return screen_;
        std::string screen;
        std::wstring row(static_cast<std::size_t>(info.dwSize.X), L' ');
        for (SHORT y = 0; y <= info.dwCursorPosition.Y; ++y) {
            DWORD read = 0;
            ReadConsoleOutputCharacterW(out_.get(), row.data(), static_cast<DWORD>(row.size()),
                                        COORD{0, y}, &read);
            std::wstring_view text(row.data(), read);
            std::size_t keep = text.find_last_not_of(L' ') + 1;
            if (y == info.dwCursorPosition.Y) {
                keep = std::max<std::size_t>(keep, info.dwCursorPosition.X);
            }
            text = text.substr(0, keep);
            screen += standin::fromWide(text) + "\n";
        }
        screen_ = screen;
        return screen;
    }

  private:
    standin::UniqueHandle process_, in_, out_;
    std::size_t matched_ = 0;
    bool missed_ = false;
    mutable std::string screen_;  // the last screen read, for when the console is gone
};

// At a console, as at a POSIX terminal: lines are edited and recalled, a key the editor does
// not know leaves nothing, Chinese is typed and shown, Esc cancels a prompt and Ctrl+C the
// running command, and Ctrl+C at the command prompt quits, saving to the output drawing.
TEST_F(TvrhostTest, ConsoleEditsRecallsCancelsAndQuits) {
    fs::path plan = samplePlan();
    Console console(tvrhostProgram(), {"-o", "out.dxf", "plan.dxf"}, dir_);
    ASSERT_TRUE(console.ready()) << "no console: " << standin::windowsErrorText(GetLastError());
    console.answer("tvrhost 0.1: plan.dxf, DXF R2010 (AC1024), 24 labels\n", u"");
    console.answer("Command: ", u"lit" + kLeft + u"s" + kF5 + kEnter);
    console.answer("list\n", u"");
    console.answer("24 labels\n", u"");
    console.answer("Command: ", kUp + kEnter);
    console.answer("24 labels\n", u"");
    console.answer("Command: ", u"桥号" + kEnter);
    console.answer("Unknown command \"桥号\".", u"");
    console.answer("Command: ", u"tvr" + kEnter);
    console.answer("选择第一个桩号: ", u"pick 8" + kEsc);
    console.answer("*Cancel*\n", u"");
    console.answer("Command: ", u"tvr" + kEnter);
    console.answer("选择第一个桩号: ", u"pick 85" + kEnter);
    console.answer("选择第二个桩号: ", u"pick 8C" + kEnter);
    console.answer("Place it (move X,Y | click X,Y | escape): ", kCtrlC);
    console.answer("*Cancel*\n", u"");
    console.answer("Command: ", u"tvr" + kEnter);
    console.answer("选择第一个桩号: ", u"pick 85" + kEnter);
    console.answer("选择第二个桩号: ", u"pick 8C" + kEnter);
    console.answer("Place it (move X,Y | click X,Y | escape): ", u"click 1,2" + kEnter);
    console.answer("Placed A1", u"");
    console.answer("Command: ", kCtrlC);
    EXPECT_EQ(console.finish(), 0);
    EXPECT_NE(console.shown().find("Command: *Cancel*\nSaved out.dxf\n"), std::string::npos)
        << console.shown();
    expectEzdxfAccepts(dir_ / "out.dxf", plan, {"85", "161.86", "1", "2"});
}

}  // namespace
}  // namespace tvrhost_test

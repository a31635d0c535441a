#include "terminal_lines.h"

#include <langinfo.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string_view>

#include "terminal_source.h"

namespace tvrhost {

namespace {

// How long an Esc waits for the rest of a key's sequence. Terminals send a key's bytes in one
// write, so they are there at once; the margin is for a slow remote link.
constexpr int kEscapeWaitMs = 100;
constexpr int kHistoryLines = 500;

volatile std::sig_atomic_t gInterrupted = 0;

extern "C" void onInterrupt(int) { gInterrupted = 1; }

// The mask to wait for input under: SIGINT is blocked while a line is read, except inside
// ppoll, so a Ctrl-C is never lost between a check of gInterrupted and the wait.
sigset_t gWaitMask;

// libedit decodes the typed bytes with the locale's character set; tvrhost reads and writes
// UTF-8 whatever the environment says.
void useUtf8() {
    std::setlocale(LC_CTYPE, "");
    if (std::string_view(nl_langinfo(CODESET)) != "UTF-8") std::setlocale(LC_CTYPE, "C.UTF-8");
}

// What libedit gets for a CSI sequence (the bytes after ESC [): the keys it knows as it knows
// them, Home and End in their other spellings, arrows without their Ctrl/Alt/Shift modifier.
// Empty for a key that it does not know (F5 and the like), which is then swallowed whole rather
// than leaving its tail in the line.
std::string_view knownKey(std::string_view parameters, char final) {
    static constexpr std::string_view kPlain[] = {"A", "B", "C", "D", "H", "F"};
    bool modified = parameters.starts_with("1;");
    if (parameters.empty() || modified) {
        for (std::string_view key : kPlain) {
            if (key.front() == final) return key;
        }
        return {};
    }
    if (final != '~') return {};
    if (parameters == "3") return "3~";
    if (parameters == "1" || parameters == "7") return "H";
    if (parameters == "4" || parameters == "8") return "F";
    return {};
}

// A SIGINT that came after the line was read would otherwise end the program once the
// previous handler is back.
void discardPendingInterrupt() {
    sigset_t pending;
    sigpending(&pending);
    if (sigismember(&pending, SIGINT) != 1) return;
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, SIGINT);
    timespec now{};
    sigtimedwait(&only, nullptr, &now);
}

}  // namespace

TerminalLines::TerminalLines() {
    useUtf8();
    editor_ = el_init("tvrhost", stdin, stdout, stderr);
    history_ = history_init();
    HistEvent event;
    history(history_, &event, H_SETSIZE, kHistoryLines);
    history(history_, &event, H_SETUNIQUE, 1);
    el_set(editor_, EL_CLIENTDATA, this);
    el_set(editor_, EL_EDITOR, "emacs");
    el_set(editor_, EL_HIST, history, history_);
    el_set(editor_, EL_PROMPT, &TerminalLines::promptOf);
    el_set(editor_, EL_GETCFN, &TerminalLines::readCharacter);
}

TerminalLines::~TerminalLines() {
    el_end(editor_);
    history_end(history_);
}

char* TerminalLines::promptOf(EditLine* editor) {
    TerminalLines* self = nullptr;
    el_get(editor, EL_CLIENTDATA, &self);
    return self->prompt_.data();
}

int TerminalLines::readByte(unsigned char& byte, int timeoutMs) {
    if (!pending_.empty()) {
        byte = pending_.front();
        pending_.pop_front();
        return 1;
    }
    pollfd input{STDIN_FILENO, POLLIN, 0};
    timespec wait{timeoutMs / 1000, (timeoutMs % 1000) * 1000000L};
    for (;;) {
        if (gInterrupted != 0) {
            gInterrupted = 0;
            stop_ = Stop::Interrupt;
            return -1;
        }
        int ready = ppoll(&input, 1, timeoutMs < 0 ? nullptr : &wait, &gWaitMask);
        if (ready == 0) return 0;
        if (ready < 0) {
            if (errno == EINTR) continue;
            break;
        }
        ssize_t got = read(STDIN_FILENO, &byte, 1);
        if (got == 1) return 1;
        if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        break;
    }
    stop_ = Stop::Closed;
    return -1;
}

int TerminalLines::readControlSequence() {
    // Parameter and intermediate bytes up to the final byte, as long as a key's sequence can be.
    constexpr std::size_t kLongest = 16;
    std::string parameters;
    while (parameters.size() < kLongest) {
        unsigned char byte = 0;
        int got = readByte(byte, kEscapeWaitMs);
        if (got < 0) return -1;
        if (got == 0) return 0;
        if (byte >= 0x40 && byte <= 0x7E) {
            std::string_view key = knownKey(parameters, static_cast<char>(byte));
            if (key.empty()) return 0;
            pending_.push_front('[');
            pending_.insert(pending_.begin() + 1, key.begin(), key.end());
            return 1;
        }
        parameters += static_cast<char>(byte);
    }
    return 0;
}

int TerminalLines::readCharacter(EditLine* editor, wchar_t* character) {
    TerminalLines* self = nullptr;
    el_get(editor, EL_CLIENTDATA, &self);
    std::mbstate_t state{};
    for (;;) {
        unsigned char byte = 0;
        if (self->readByte(byte, -1) != 1) return 0;
        if (byte == 0x1B && std::mbsinit(&state)) {
            unsigned char next = 0;
            int more = self->readByte(next, kEscapeWaitMs);
            if (more < 0) return 0;
            if (more == 1 && next == '[') {
                int key = self->readControlSequence();
                if (key < 0) return 0;
                if (key == 0) continue;
                *character = 0x1B;
                return 1;
            }
            if (more == 1) self->pending_.push_front(next);
            if (more == 1 && next == 'O') {
                *character = 0x1B;
                return 1;
            }
            self->stop_ = Stop::Cancel;
            return 0;
        }
        char narrow = static_cast<char>(byte);
        wchar_t wide = 0;
        std::size_t used = std::mbrtowc(&wide, &narrow, 1, &state);
        if (used == static_cast<std::size_t>(-2)) continue;
        if (used == static_cast<std::size_t>(-1)) {
            // Not UTF-8: the byte is dropped, the next one starts afresh.
            state = std::mbstate_t{};
            continue;
        }
        *character = wide;
        return 1;
    }
}

SourceLine TerminalLines::next(const std::string& prompt, bool shown) {
    prompt_ = prompt;
    if (!prompt_.empty() && prompt_.back() != ' ') prompt_ += ' ';
    // The host printed the prompt already; libedit prints it again over it, so that it knows
    // where the line starts.
    if (shown) std::fputs("\r", stdout);
    std::fflush(stdout);
    el_resize(editor_);

    sigset_t interrupt, previousMask;
    sigemptyset(&interrupt);
    sigaddset(&interrupt, SIGINT);
    pthread_sigmask(SIG_BLOCK, &interrupt, &previousMask);
    gWaitMask = previousMask;
    sigdelset(&gWaitMask, SIGINT);
    struct sigaction catcher {
    }, previousAction{};
    catcher.sa_handler = onInterrupt;
    sigemptyset(&catcher.sa_mask);
    sigaction(SIGINT, &catcher, &previousAction);
    gInterrupted = 0;
    stop_ = Stop::None;

    // Keys typed before libedit shows the prompt are read in its editing mode too, never
    // echoed by the terminal itself.
    el_set(editor_, EL_PREP_TERM, 1);
    int count = 0;
    const char* typed = el_gets(editor_, &count);

    discardPendingInterrupt();
    sigaction(SIGINT, &previousAction, nullptr);
    pthread_sigmask(SIG_SETMASK, &previousMask, nullptr);

    if (typed == nullptr || stop_ != Stop::None) {
        switch (stop_) {
            case Stop::Cancel:
                return {SourceLine::Kind::Cancel, {}};
            case Stop::Interrupt:
                return {SourceLine::Kind::Interrupt, {}};
            case Stop::None:
                if (count == 0) return {SourceLine::Kind::Quit, {}};
                break;
            case Stop::Closed:
                break;
        }
        return {SourceLine::Kind::End, {}};
    }
    std::string line(typed, static_cast<std::size_t>(count));
    if (!line.empty() && line.back() == '\n') line.pop_back();
    if (line.size() > kMaxLineBytes) return {SourceLine::Kind::TooLong, {}};
    if (line.find_first_not_of(" \t") != std::string::npos) {
        HistEvent event;
        history(history_, &event, H_ENTER, line.c_str());
    }
    return {SourceLine::Kind::Text, line};
}

std::unique_ptr<LineSource> terminalLineSource(std::istream&) {
    return std::make_unique<TerminalLines>();
}

}  // namespace tvrhost

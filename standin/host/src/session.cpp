/*
 * Keeps a stack of nested sessions and routes host output. Each session remembers the one that was
 * current before it and restores it when it ends, so sessions must end in the reverse order of
 * their start. Text printed in a session goes to its transcript and, if set, its echo stream;
 * acutPrintf writes to standard output when no session is current.
 */
#include "standin/session.h"

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#endif

#include <cstdio>

#include "arx/ads.h"
#include "standin/utf.h"
#include "wide_format.h"

namespace standin {
namespace {

Session* gCurrent = nullptr;

}  // namespace

Session::Session(AcDbDatabase& database, UserInput& input)
    : database_(&database), input_(input), previous_(gCurrent) {
    gCurrent = this;
}

Session::~Session() { gCurrent = previous_; }

Session* Session::current() { return gCurrent; }

void Session::print(const std::u16string& text) { printUtf8(toUtf8(text)); }

void Session::printUtf8(const std::string& text) {
    transcript_ += text;
    if (echo_ != nullptr) {
        echo_->write(text.data(), static_cast<std::streamsize>(text.size()));
        echo_->flush();
    }
}

StartupCalls& startupCalls() {
    static StartupCalls calls;
    return calls;
}

Faults& processFaults() {
    static Faults faults;
    return faults;
}

}  // namespace standin

int acutPrintf(const ACHAR* format, ...) {
    std::va_list args;
    va_start(args, format);
    std::u16string text = standin::formatText(format, args);
    va_end(args);
    if (standin::Session* session = standin::Session::current()) {
        session->print(text);
    } else {
        std::string utf8 = standin::toUtf8(text);
#if defined(_WIN32)
        // The bytes as they are: in text mode the runtime would write each "\n" as "\r\n".
        _setmode(_fileno(stdout), _O_BINARY);
#endif
        std::fwrite(utf8.data(), 1, utf8.size(), stdout);
        std::fflush(stdout);
    }
    // Counts UTF-16 units, not the bytes written: "é" gives 1 although its UTF-8 form has two
    // bytes.
    return static_cast<int>(text.size());
}

/*
 * Turns lines of text into input events and replays them as the answers of a scripted user.
 * parseInputLine checks one line completely before it yields an event; ScriptInput queues such
 * events and hands them out in order, one for each prompt. The small builder functions make the
 * same events directly in code, without the parser's checks. Once the queue is empty the script
 * answers with a cancel, so a command that keeps asking comes to an end.
 */
#include "standin/user_input.h"

#include <algorithm>
#include <charconv>
#include <sstream>

#include "standin/text.h"

namespace standin {
namespace {

// Splits at whitespace, so no word is empty and a blank line gives an empty list.
std::vector<std::string> words(const std::string& line) {
    std::vector<std::string> out;
    std::istringstream stream(line);
    for (std::string word; stream >> word;) out.push_back(word);
    return out;
}

// "x,y" or, when allowZ, "x,y,z".
bool parsePoint(const std::string& text, bool allowZ, AcGePoint3d& point) {
    // The parts are views into text, cut at each comma. "1,2" gives two parts and "1,2,3" three,
    // which passes only with allowZ.
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (;;) {
        std::size_t comma = text.find(',', start);
        parts.emplace_back(text.data() + start,
                           (comma == std::string::npos ? text.size() : comma) - start);
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    if (parts.size() < 2 || parts.size() > (allowZ ? 3u : 2u)) return false;
    // A missing z stays 0. The point is assigned only after every part has parsed, so a failure
    // leaves the caller's value alone.
    double values[3] = {0, 0, 0};
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (!parseFiniteReal(parts[i], values[i])) return false;
    }
    point = AcGePoint3d(values[0], values[1], values[2]);
    return true;
}

bool parseHandle(const std::string& text, AcDbHandle& handle) {
    // Sixteen hexadecimal digits fill exactly 64 bits, so a longer text is refused even if it only
    // has leading zeros.
    if (text.empty() || text.size() > 16) return false;
    Adesk::UInt64 value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    // from_chars stops at the first character that is no digit, so the end must be checked as
    // well: "2A" gives 42, while "0x2A" stops at the x and is refused.
    if (error != std::errc() || end != text.data() + text.size()) return false;
    handle = AcDbHandle(value);
    return true;
}

using ParsedLine = Result<std::optional<InputEvent>>;

ParsedLine failure(std::string message) { return Failure{std::move(message)}; }

// Wraps the event in a filled optional; an empty one is a success too, but means that the line
// holds no answer.
ParsedLine parsed(InputEvent event) { return std::optional<InputEvent>(std::move(event)); }

std::string pointError(const std::string& keyword, const std::string& got, bool allowZ) {
    return keyword + ": expected a point " + (allowZ ? "x,y or x,y,z" : "x,y") + ", got '" + got +
           "'";
}

}  // namespace

// There are three outcomes: a failure with a message, an empty optional for a blank or comment
// line, and an event. Keywords match in any ASCII case, and messages show them in lower case.
Result<std::optional<InputEvent>> parseInputLine(const std::string& line) {
    std::vector<std::string> w = words(line);
    // The empty test must come first, since w[0] does not exist on a blank line.
    if (w.empty() || w[0][0] == '#') return std::optional<InputEvent>();
    std::string keyword = w[0];
    std::transform(keyword.begin(), keyword.end(), keyword.begin(), asciiLower<char>);
    InputEvent event;
    auto noArguments = [&](InputEvent::Kind kind) {
        if (w.size() > 1) return failure(keyword + ": takes no arguments, got '" + w[1] + "'");
        event.kind = kind;
        return parsed(event);
    };
    if (keyword == "pick") {
        if (w.size() < 2) return failure("pick: expected handles or a point x,y");
        // A comma in the first argument decides for a point, as a hexadecimal handle cannot
        // contain one. "pick 1, 2" therefore fails: its first word is "1," and the "2" after it is
        // one word too many.
        if (w[1].find(',') != std::string::npos) {
            if (w.size() > 2)
                return failure("pick: expected one point, got '" + w[2] + "' after it");
            event.kind = InputEvent::Kind::PickPoint;
            if (!parsePoint(w[1], false, event.point))
                return failure(pointError("pick", w[1], false));
            return parsed(event);
        }
        event.kind = InputEvent::Kind::PickHandles;
        for (std::size_t i = 1; i < w.size(); ++i) {
            AcDbHandle handle;
            if (!parseHandle(w[i], handle)) {
                return failure("pick: '" + w[i] + "' is not a hexadecimal handle");
            }
            // Handles keep their typed order and duplicates; pickByHandles drops the repeats
            // later.
            event.handles.push_back(handle);
        }
        return parsed(event);
    }
    // The corners are stored as typed, without sorting them into lower left and upper right.
    if (keyword == "window") {
        if (w.size() != 3) return failure("window: expected two corners x1,y1 x2,y2");
        event.kind = InputEvent::Kind::Window;
        if (!parsePoint(w[1], false, event.point))
            return failure(pointError("window", w[1], false));
        if (!parsePoint(w[2], false, event.corner))
            return failure(pointError("window", w[2], false));
        return parsed(event);
    }
    // Both take an optional z, unlike the pick and window points, which are refused with a third
    // coordinate.
    if (keyword == "move" || keyword == "click") {
        if (w.size() != 2) return failure(keyword + ": expected one point x,y or x,y,z");
        event.kind = keyword == "move" ? InputEvent::Kind::Move : InputEvent::Kind::Click;
        if (!parsePoint(w[1], true, event.point)) return failure(pointError(keyword, w[1], true));
        return parsed(event);
    }
    if (keyword == "fail") {
        event.kind = InputEvent::Kind::Fail;
        if (w.size() > 2) return failure("fail: expected at most one status, got '" + w[2] + "'");
        // Without an argument event.status keeps the default of InputEvent.
        if (w.size() == 2) {
            int status = 0;
            auto [end, error] = std::from_chars(w[1].data(), w[1].data() + w[1].size(), status);
            // A minus sign is accepted, a plus sign is not. "2.5" leaves ".5" unread and a number
            // too large for int sets error, so both get the same message.
            if (error != std::errc() || end != w[1].data() + w[1].size()) {
                return failure("fail: '" + w[1] + "' is not a whole number");
            }
            if (status == 0) return failure("fail: status 0 is success, not a failure");
            event.status = status;
        }
        return parsed(event);
    }
    if (keyword == "none") return noArguments(InputEvent::Kind::PickNothing);
    if (keyword == "error") return noArguments(InputEvent::Kind::HostError);
    if (keyword == "escape") return noArguments(InputEvent::Kind::Cancel);
    return failure("unknown input '" + keyword +
                   "'; expected pick, window, none, error, move, click, fail or escape");
}

// parseInputLine has no "help" keyword, so a reader that offers this list must catch that word
// before parsing.
const char kAnswerHelp[] =
    "  pick HANDLE [HANDLE...]    pick labels by handle (hexadecimal, as list shows them)\n"
    "  pick X,Y                   pick the label at a point\n"
    "  window X1,Y1 X2,Y2         pick the labels wholly inside a rectangle\n"
    "  none                       a pick that selects nothing (like Enter at an empty pick)\n"
    "  move X,Y                   move the cursor while placing a label\n"
    "  click X,Y                  place the label at the point\n"
    "  escape                     cancel (the Esc key does the same at a terminal)\n"
    "  error                      for testing: the host's selection fails at this pick\n"
    "  fail [STATUS]              for testing: the host's drag fails (status -5 unless given)\n"
    "  help                       show this list; the prompt is asked again\n";

// By default a missed pick is not asked again: acedSSGet then returns RTERROR, or makes an empty
// set if the answer was a window.
MissedPick UserInput::missedPick(const std::string&) { return MissedPick::PassOn; }

ScriptInput::ScriptInput(std::vector<InputEvent> events)
    : events_(std::make_move_iterator(events.begin()), std::make_move_iterator(events.end())) {}

Result<void> ScriptInput::pushLines(std::istream& lines) {
    std::vector<InputEvent> read;
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        Result<std::optional<InputEvent>> result = parseInputLine(line);
        if (!result) return Failure{"line " + std::to_string(number) + ": " + result.error()};
        if (*result) read.push_back(std::move(**result));
    }
    for (InputEvent& event : read) events_.push_back(std::move(event));
    return {};
}

// The prompt is ignored. An exhausted script cancels each time it is asked, which acedSSGet turns
// into RTCAN.
InputEvent ScriptInput::nextEvent(const std::string&) {
    if (events_.empty()) return cancel();
    InputEvent event = std::move(events_.front());
    events_.pop_front();
    return event;
}

InputEvent pickHandle(AcDbHandle handle) {
    InputEvent event;
    event.kind = InputEvent::Kind::PickHandles;
    event.handles = {handle};
    return event;
}

InputEvent pickHandles(std::vector<AcDbHandle> handles) {
    InputEvent event;
    event.kind = InputEvent::Kind::PickHandles;
    event.handles = std::move(handles);
    return event;
}

InputEvent window(double x1, double y1, double x2, double y2) {
    InputEvent event;
    event.kind = InputEvent::Kind::Window;
    event.point = AcGePoint3d(x1, y1, 0);
    event.corner = AcGePoint3d(x2, y2, 0);
    return event;
}

// acedSSGet returns RTERROR for this at once, without asking missedPick whether to try again.
InputEvent pickNothing() {
    InputEvent event;
    event.kind = InputEvent::Kind::PickNothing;
    return event;
}

InputEvent hostError() {
    InputEvent event;
    event.kind = InputEvent::Kind::HostError;
    return event;
}

// Stores the status unchecked; the refusal of 0 applies only to parsed lines.
InputEvent failDrag(int status) {
    InputEvent event;
    event.kind = InputEvent::Kind::Fail;
    event.status = status;
    return event;
}

InputEvent pickAt(double x, double y) {
    InputEvent event;
    event.kind = InputEvent::Kind::PickPoint;
    event.point = AcGePoint3d(x, y, 0);
    return event;
}

InputEvent moveTo(double x, double y, double z) {
    InputEvent event;
    event.kind = InputEvent::Kind::Move;
    event.point = AcGePoint3d(x, y, z);
    return event;
}

InputEvent clickAt(double x, double y, double z) {
    InputEvent event;
    event.kind = InputEvent::Kind::Click;
    event.point = AcGePoint3d(x, y, z);
    return event;
}

// Relies on the default kind of InputEvent, so changing that default changes what an exhausted
// script answers.
InputEvent cancel() { return InputEvent{}; }

}  // namespace standin

// The user at the stand-in host: where picks and drag samples come from. A script (a queue of
// events, for tests and batch runs) and a terminal (lines typed by a person) both speak one
// line syntax:
//
//   pick <handle> [<handle>...]   select these entities, in this order (hexadecimal handles)
//   pick <x>,<y>                  select the label whose approximate extents hold the point
//   window <x1>,<y1> <x2>,<y2>    select every label inside the rectangle, in drawing order
//   none                          a pick that hits nothing
//   error                         the host's selection fails
//   move <x>,<y>[,<z>]            drag: the cursor moves to the point
//   click <x>,<y>[,<z>]           drag: the user accepts the point
//   fail [<status>]               drag: the host's drag fails (status default -5; not 0)
//   escape                        cancel the pick or the drag
//
// Keywords are read in any case (PICK, Escape). Blank lines and lines starting with # are skipped.
//
// What the host makes of them: a pick by handles selects those that exist, are not erased
// and pass the selection's filter; a pick by point selects the model-space labels whose
// approximate extents hold the point, topmost (last drawn) first; a window selects the
// model-space labels wholly inside it, in drawing order. A pick, point or window that selects
// nothing is first put to the input (UserInput::missedPick) with the host's reason ("no label at
// 0,-200"): a person is told and asked again, a script stops there, and only an input that lets
// it through passes it on: then a pick makes acedSSGet fail (RTERROR), a window succeeds with an
// empty set. "none" and "error" make acedSSGet fail (RTERROR) at once. Escape, the end of the
// input, and drag answers at a pick cancel it (RTCAN); pick answers during a drag cancel the drag.
#pragma once

#include <deque>
#include <istream>
#include <optional>
#include <string>
#include <vector>

#include "arx/db.h"
#include "arx/ge.h"
#include "standin/result.h"

namespace standin {

struct InputEvent {
    enum class Kind {
        PickHandles,
        PickPoint,
        Window,
        PickNothing,
        HostError,
        Move,
        Click,
        Fail,
        Cancel
    };
    Kind kind = Kind::Cancel;
    std::vector<AcDbHandle> handles;  // PickHandles
    AcGePoint3d point;                // PickPoint, Move, Click; Window: first corner
    AcGePoint3d corner;               // Window: second corner
    int status = -5;                  // Fail
};

// One line of the syntax above. An error message naming what is wrong when it does not parse.
// No event for a blank or comment line.
Result<std::optional<InputEvent>> parseInputLine(const std::string& line);

// Every answer of the syntax above, one per line with what it does, for a `help` at a prompt.
extern const char kAnswerHelp[];

// What the host does with a pick that selected nothing.
enum class MissedPick {
    PassOn,    // give it to the command as it is (RTERROR; a window: an empty set)
    AskAgain,  // the input has told the user why; the host shows the prompt again
    Cancel,    // the input has stopped (a script at a line that picks nothing): RTCAN
};

// Where the host takes the user's next answer from. prompt is what the host shows (UTF-8);
// an input that reads from a person shows it, a script does not need to. End of input is
// read as escape.
class UserInput {
  public:
    virtual ~UserInput() = default;
    virtual InputEvent nextEvent(const std::string& prompt) = 0;
    // Called when the last answer selected nothing; reason says why, e.g. "no label at 0,-200",
    // "no entity with handle 999", "that is a LINE, not a label".
    virtual MissedPick missedPick(const std::string& reason);
};

// A fixed queue of events.
class ScriptInput : public UserInput {
  public:
    ScriptInput() = default;
    explicit ScriptInput(std::vector<InputEvent> events);
    void push(InputEvent event) { events_.push_back(std::move(event)); }
    // Parses and queues each line; fails with "line N: ..." at the first bad line, and then
    // queues none of them.
    Result<void> pushLines(std::istream& lines);
    bool empty() const { return events_.empty(); }
    InputEvent nextEvent(const std::string& prompt) override;

  private:
    std::deque<InputEvent> events_;
};

// Convenience constructors for tests.
InputEvent pickHandle(AcDbHandle handle);
InputEvent pickHandles(std::vector<AcDbHandle> handles);
InputEvent pickAt(double x, double y);
InputEvent window(double x1, double y1, double x2, double y2);
InputEvent pickNothing();
InputEvent hostError();
InputEvent failDrag(int status = -5);
InputEvent moveTo(double x, double y, double z = 0);
InputEvent clickAt(double x, double y, double z = 0);
InputEvent cancel();

}  // namespace standin

// The one line syntax of scripted and typed answers.
#include "standin/user_input.h"

#include <gtest/gtest.h>

#include <sstream>

#include "standin/text.h"
#include "standin/utf.h"

namespace {

// The z value is written even when the line gave none, so a point typed as 1,2 shows up as 1,2,0.
std::string point(const AcGePoint3d& p) {
    std::ostringstream out;
    out << p.x << "," << p.y << "," << p.z;
    return out.str();
}

// A compact dump of an event, for tables.
std::string dump(const standin::InputEvent& event) {
    using Kind = standin::InputEvent::Kind;
    // There is no default label, so a compiler can warn about a kind that was added but is not
    // handled; the "?" below is for values outside the enumeration.
    switch (event.kind) {
        case Kind::PickHandles: {
            std::string out = "handles";
            for (AcDbHandle h : event.handles) out += " " + standin::handleText(h.value());
            return out;
        }
        case Kind::PickPoint:
            return "at " + point(event.point);
        case Kind::Window:
            return "window " + point(event.point) + " " + point(event.corner);
        case Kind::PickNothing:
            return "nothing";
        case Kind::HostError:
            return "error";
        case Kind::Move:
            return "move " + point(event.point);
        case Kind::Click:
            return "click " + point(event.point);
        case Kind::Fail:
            return "fail " + std::to_string(event.status);
        case Kind::Cancel:
            return "cancel";
    }
    return "?";
}

// Three outcomes are kept apart: an error with its message, a line without an event (blank or a
// comment), shown as "skip", and an event.
std::string parse(const std::string& line) {
    standin::Result<std::optional<standin::InputEvent>> result = standin::parseInputLine(line);
    if (!result) return "error: " + result.error();
    return *result ? dump(**result) : "skip";
}

TEST(InputLine, ParsesEveryForm) {
    // Keywords match in any case, and a comma tells a point from a handle: "1A" is a handle and
    // "10.5,-2" a point. Numbers too small for a double become zero and keep their sign, so
    // -1e-400 prints as -0. A bare "fail" stands for status -5.
    struct Row {
        const char* line;
        const char* expected;
    } rows[] = {
        {"pick 1A", "handles 1A"},
        {"  pick 2b 1A  ", "handles 2B 1A"},
        {"pick 10.5,-2", "at 10.5,-2,0"},
        {"window 0,0 50,-5", "window 0,0,0 50,-5,0"},
        {"none", "nothing"},
        {"error", "error"},
        {"move 1,2", "move 1,2,0"},
        {"click 1.5,-2,3", "click 1.5,-2,3"},
        {"click 1e-400,0", "click 0,0,0"},
        {"move -1e-400,1e308", "move -0,1e+308,0"},
        {"fail", "fail -5"},
        {"fail -3", "fail -3"},
        {"escape", "cancel"},
        {"PICK 1a", "handles 1A"},
        {"Window 0,0 1,1", "window 0,0,0 1,1,0"},
        {"NONE", "nothing"},
        {"Escape", "cancel"},
        {"", "skip"},
        {"   ", "skip"},
        {"# a comment", "skip"},
    };
    for (const Row& row : rows) EXPECT_EQ(parse(row.line), row.expected) << row.line;
}

TEST(InputLine, NamesWhatIsWrong) {
    // Each message starts with the keyword and quotes the text that was refused. The number of
    // coordinates depends on the keyword: pick and window take x,y only, while move and click also
    // take z. Overflow (1e400), inf and nan are refused, although underflow was accepted above.
    // "fail 0" is refused because it would report success.
    struct Row {
        const char* line;
        const char* expected;
    } rows[] = {
        {"jump 1,2",
         "error: unknown input 'jump'; expected pick, window, none, error, move, "
         "click, fail or escape"},
        {"pick", "error: pick: expected handles or a point x,y"},
        {"pick 1G", "error: pick: '1G' is not a hexadecimal handle"},
        {"pick 1,2,3", "error: pick: expected a point x,y, got '1,2,3'"},
        {"pick 1,2 3,4", "error: pick: expected one point, got '3,4' after it"},
        {"window 0,0", "error: window: expected two corners x1,y1 x2,y2"},
        {"window 0,0 a,1", "error: window: expected a point x,y, got 'a,1'"},
        {"move 1", "error: move: expected a point x,y or x,y,z, got '1'"},
        {"click 1,2,3,4", "error: click: expected a point x,y or x,y,z, got '1,2,3,4'"},
        {"move 1,nan", "error: move: expected a point x,y or x,y,z, got '1,nan'"},
        {"click 1e400,0", "error: click: expected a point x,y or x,y,z, got '1e400,0'"},
        {"click inf,0", "error: click: expected a point x,y or x,y,z, got 'inf,0'"},
        {"click", "error: click: expected one point x,y or x,y,z"},
        {"fail x", "error: fail: 'x' is not a whole number"},
        {"fail 0", "error: fail: status 0 is success, not a failure"},
        {"escape now", "error: escape: takes no arguments, got 'now'"},
    };
    for (const Row& row : rows) EXPECT_EQ(parse(row.line), row.expected) << row.line;
}

TEST(ScriptInput, QueuesLinesOrReportsTheFirstBadOne) {
    standin::ScriptInput script;
    // The blank line and the comment make no events, so this queues exactly three.
    std::istringstream good("pick 1\n\n# drag\nmove 1,1\nclick 2,2\n");
    standin::Result<void> pushed = script.pushLines(good);
    ASSERT_TRUE(pushed) << pushed.error();
    std::istringstream bad("pick 1\nmove 1,1\nclick x\nescape\n");
    // Lines are counted from 1. Reading stops at the first bad one, so the message is about "click
    // x" and the valid "escape" after it does not matter.
    EXPECT_EQ(script.pushLines(bad).error(), "line 3: click: expected a point x,y or x,y,z, got 'x'");
    // The queue still holds only the good script, in order. Had the two valid lines before the
    // error been kept, "pick 1" and "move 1,1" would come up again after the click.
    EXPECT_EQ(dump(script.nextEvent("")), "handles 1");
    EXPECT_EQ(dump(script.nextEvent("")), "move 1,1,0");
    EXPECT_EQ(dump(script.nextEvent("")), "click 2,2,0");
    EXPECT_TRUE(script.empty()) << "nothing of a bad script is queued";
    // An empty queue still gives an answer, so a command that asks for more than the script holds
    // ends instead of waiting.
    EXPECT_EQ(dump(script.nextEvent("")), "cancel") << "the end of a script is escape";
}

}  // namespace

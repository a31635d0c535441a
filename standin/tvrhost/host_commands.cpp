/*
 * Runs the host's own commands and holds the rules for writing a drawing. A typed name is looked
 * up in kCommands by findHostCommand, and the handler found works on the shared Host, whose paths
 * and flags carry the outcome to the command loop. Saves by command and at the end of a session go
 * through saveDrawing, which refuses, writes, tells the journal and then marks the state as saved,
 * in that order. Undo and redo act through the history and pass their step to the journal before
 * reporting it.
 */
#include "host_commands.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <iterator>
#include <system_error>

#include "arx/db.h"
#include "arx/ed.h"
#include "dxf/drawing_file.h"
#include "open_command.h"
#include "standin/feedback.h"
#include "standin/inspect.h"
#include "standin/path_text.h"
#include "standin/text.h"
#include "standin/user_input.h"
#include "standin/utf.h"

namespace tvrhost {

namespace {

// Rounded to three decimals, then in the shortest form that reads back as that double: 412.36,
// -14.5, 0, 1e+308. Beyond 1e15 a double has no such decimals and is shown as it is.
std::string formatCoordinate(double value) {
    constexpr double kRoundedBelow = 1e15;
    // 412.3649 becomes 412364.9, rounds to 412365 and shows as 412.365. Infinity and NaN fail the
    // comparison and pass through unrounded.
    double shown = std::fabs(value) < kRoundedBelow ? std::round(value * 1000) / 1000 : value;
    // -0.0004 rounds to -0, which equals 0 and is replaced by the positive one.
    if (shown == 0) shown = 0;  // no "-0"
    char buffer[32];            // the longest shortest form of a double is 24 characters
    // to_chars writes no terminating zero, so the string's end comes from the pointer it returns.
    return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, shown).ptr);
}

// The text and at least one space, filling width bytes.
std::string padded(std::string text, std::size_t width) {
    // Width counts bytes, not characters. "1A" in a column of 8 gets six spaces; a text of 8 bytes
    // or more still gets one, so columns never run together.
    text.append(text.size() < width ? width - text.size() : 1, ' ');
    return text;
}

// Long MTEXT contents are cut after limit characters, on a character boundary.
std::string shortened(const std::string& utf8, std::size_t limit) {
    std::size_t characters = 0;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        // UTF-8 continuation bytes have the form 10xxxxxx and are not counted. With a limit of
        // 100, a text of 100 characters comes back whole, and one of 101 is cut just before the
        // first byte of the last.
        bool starts = (static_cast<unsigned char>(utf8[i]) & 0xC0) != 0x80;
        if (starts && ++characters > limit) return utf8.substr(0, i) + "...";
    }
    return utf8;
}

std::string formatPoint(const AcGePoint3d& point) {
    std::string text = formatCoordinate(point.x) + "," + formatCoordinate(point.y);
    // A flat point shows as two numbers: 1,2,0 is "1,2".
    if (point.z != 0) text += "," + formatCoordinate(point.z);
    return text;
}

constexpr std::size_t kListedCharacters = 100;

// Builds the whole table as one string and prints it once. The widths 8, 7 and 22 in the heading
// must match those of the rows below.
void runList(Host& host, const std::string&) {
    std::string out = padded("handle", 8) + padded("type", 7) + padded("position", 22) + "text\n";
    int labels = 0;
    for (AcDbObjectId id : host.database.entityIds()) {
        const AcDbEntity* entity = host.database.peek(id);
        if (entity == nullptr || id.isErased()) continue;
        std::string type, position, text;
        if (const AcDbText* label = AcDbText::cast(entity)) {
            type = "TEXT";
            // A justified label is anchored at its alignment point, which is where it shows.
            position = formatPoint(label->isDefaultAlignment() ? label->position()
                                                               : label->alignmentPoint());
            text = standin::toUtf8(standin::text(*label));
        } else if (const AcDbMText* mtext = AcDbMText::cast(entity)) {
            type = "MTEXT";
            position = formatPoint(mtext->location());
            text = shortened(standin::toUtf8(standin::contents(*mtext)), kListedCharacters);
        } else {
            // Entities that are not labels leave before the count, so the total agrees with the
            // rows shown.
            continue;
        }
        if (!standin::inModelSpace(*entity)) text += "   (not in model space: pick by handle)";
        out += padded(standin::handleText(id.handle().value()), 8) + padded(type, 7) +
               padded(position, 22) + text + "\n";
        ++labels;
    }
    out += std::to_string(labels) + (labels == 1 ? " label\n" : " labels\n");
    host.print(out);
}

void runSave(Host& host, const std::string&) {
    // The output path comes before the opened drawing, even with --overwrite; finishSession picks
    // its target in the same order.
    if (!host.outputPath.empty()) {
        saveDrawing(host, host.outputPath);
    } else if (host.overwrite) {
        saveDrawing(host, host.inputPath);
    } else {
        host.print(
            "No output drawing: use saveas PATH, or start tvrhost with -o OUT.dxf (or "
            "--overwrite to save over " +
            host.inputPath + ").\n");
        // A script has nobody to read the message, so the failure has to show in the exit status;
        // at a terminal the person can simply try again.
        if (!host.reader.interactive()) host.failed = true;
    }
}

void runSaveAs(Host& host, const std::string& arguments) {
    if (arguments.empty()) {
        host.print("saveas needs a path: saveas PATH\n");
        if (!host.reader.interactive()) host.failed = true;
        return;
    }
    // Another drawing is replaced only once the person says so; a script's saveas is meant.
    std::error_code error;
    const bool exists = std::filesystem::is_regular_file(standin::pathFromUtf8(arguments), error);
    // The cheap tests come first, and a null ask, as in a script, skips the question. The opened
    // drawing and files that are no drawings are not asked about, because saveDrawing has its own
    // rules for them. Anything but a clear yes counts as no: an empty answer (Esc) is also unequal
    // to true.
    if (exists && host.ask && !sameFile(arguments, host.outputPath) &&
        !sameFile(arguments, host.inputPath) &&
        dxf::isDrawingFile(standin::pathFromUtf8(arguments)) &&
        host.ask(arguments + " is a drawing already. Replace it? (yes/no) ") != true) {
        host.print("Not saved.\n");
        return;
    }
    // The output path moves only after a successful write, so a failed saveas leaves later saves
    // going where they went before.
    if (saveDrawing(host, arguments)) host.outputPath = arguments;
}

// "Undone A1 ..." or "Redone A1 ...", once the step is kept.
void reportStep(Host& host, JournalStep::Kind kind, AcDbObjectId id) {
    keepStep(host, labelStep(kind, id.handle().value()));
    const char* verb = kind == JournalStep::Kind::Undone ? "Undone" : "Redone";
    host.print(standin::labelLine(verb, host.database, id) + "\n");
}

void runUndo(Host& host, const std::string&) {
    if (std::optional<AcDbObjectId> id = host.history.undo()) {
        reportStep(host, JournalStep::Kind::Undone, *id);
    } else {
        host.print("Nothing to undo: the drawing is as it was opened.\n");
    }
}

void runRedo(Host& host, const std::string&) {
    if (std::optional<AcDbObjectId> id = host.history.redo()) {
        reportStep(host, JournalStep::Kind::Redone, *id);
    } else {
        host.print("Nothing to redo.\n");
    }
}

// Declared ahead because kCommands points to runHelp and runHelp walks kCommands.
void runHelp(Host& host, const std::string&);

void runQuit(Host& host, const std::string&) {
    // The warning is for a person about to lose work: with an output path or --overwrite the
    // changes have somewhere to go, and a script cannot answer by quitting again.
    if (host.reader.interactive() && host.modified() && host.outputPath.empty() &&
        !host.overwrite && !host.quitWarned) {
        host.print(
            "The drawing has unsaved changes and no output drawing: saveas PATH keeps "
            "them; quit again drops them.\n");
        host.quitWarned = true;
        return;
    }
    // Nothing is saved here; the flag asks for the end, and finishSession deals with unsaved
    // changes.
    host.quitRequested = true;
}

// Help lists the commands in this order. An alias or argument that does not exist must be "" and
// not null, since the first character is read to test for it.
const HostCommand kCommands[] = {
    {"list", "", "", "list the labels (TEXT and MTEXT): handle, type, position and text", runList},
    {"undo", "u", "", "take back the last label placed (or brought back by redo)", runUndo},
    {"redo", "", "", "put back the label undo took back last", runRedo},
    {"save", "", "", "save to the output drawing (-o, or the last saveas)", runSave},
    {"saveas", "", "PATH", "save to PATH, which becomes the output drawing", runSaveAs},
    {"open", "", "PATH", "open another drawing; this one's changes are saved as at quit", runOpen},
    {"help", "", "", "show this help", runHelp},
    {"quit", "", "", "leave tvrhost, saving unsaved changes to the output drawing if there is one",
     runQuit},
};

void runHelp(Host& host, const std::string&) {
    std::string out = "Commands:\n";
    for (const HostCommand& command : kCommands) {
        std::string name = command.name;
        if (*command.alias) name += std::string(", ") + command.alias;
        if (*command.arguments) name += std::string(" ") + command.arguments;
        // "undo, u" is 7 bytes and gets 6 spaces; a longer name pushes its help text to the right.
        out += "  " + padded(name, 13) + command.help + "\n";
    }
    // The host knows a module's commands only by name and group.
    auto* stack = AcEdCommandStack::cast(acrxSysRegistry()->at(ACRX_COMMAND_DOCK));
    // Without a command stack in the registry, help shows just the host's own commands.
    if (stack != nullptr) {
        for (const standin::Command& command : standin::commands(*stack)) {
            out += "  " + padded(standin::toUtf8(command.globalName), 13) + "added by " +
                   standin::toUtf8(command.group) + "\n";
        }
    }
    out += "Answers to a command's prompts (help at a prompt shows them too):\n";
    out += standin::kAnswerHelp;
    out +=
        "At a terminal, Esc cancels a prompt, Ctrl-C cancels the running command, and Ctrl-C\n"
        "or Ctrl-D at the Command: prompt does what quit does.\n";
    host.print(out);
}

}  // namespace

void keepStep(Host& host, const JournalStep& step) {
    // Journal::keep stops keeping when it fails, so later calls return here and the warning is not
    // repeated.
    if (!host.journal.keeping()) return;
    standin::Result<void> kept = host.journal.keep(step);
    if (!kept) {
        host.print("Warning: the journal cannot be written (" + kept.error() +
                   "): work from here on is not recovered after a crash; save it.\n");
    }
}

const HostCommand* findHostCommand(const std::string& name) {
    for (const HostCommand& command : kCommands) {
        // The alias is compared only when it is not empty; otherwise an empty name would match the
        // first command without one. The pointer returned is into the static table and stays
        // valid.
        if (standin::equalsIgnoringAsciiCase(name, command.name) ||
            (*command.alias && standin::equalsIgnoringAsciiCase(name, command.alias))) {
            return &command;
        }
    }
    return nullptr;
}

bool sameFile(const std::string& a, const std::string& b) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path pathA = standin::pathFromUtf8(a);
    const fs::path pathB = standin::pathFromUtf8(b);
    // This sees through links and different spellings, but needs files that exist. For a path not
    // yet there, the comparison below resolves the part that exists and normalizes the rest.
    if (fs::equivalent(pathA, pathB, ec)) return true;
    fs::path ca = fs::weakly_canonical(pathA, ec);
    // Paths that cannot be resolved count as different files.
    if (ec) return false;
    fs::path cb = fs::weakly_canonical(pathB, ec);
    return !ec && ca == cb;
}

// Both refusals come before writeDrawing is called, so a refused save leaves the file untouched.
// Each way of failing prints its reason, sets failed for a script without clearing an earlier
// failure, and leaves host.saved alone, so the changes still count as unsaved.
bool saveDrawing(Host& host, const std::string& path) {
    if (!host.overwrite && sameFile(path, host.inputPath)) {
        host.print("Not saved: " + path +
                   " is the drawing that was opened; start tvrhost with "
                   "--overwrite to save over it.\n");
        host.failed = host.failed || !host.reader.interactive();
        return false;
    }
    const std::filesystem::path target = standin::pathFromUtf8(path);
    std::error_code error;
    // A missing or empty file may be written over; a file with content must be a DXF drawing,
    // which protects against a mistyped path to something else.
    if (std::filesystem::is_regular_file(target, error) &&
        std::filesystem::file_size(target, error) > 0 && !dxf::isDrawingFile(target)) {
        host.print("Not saved: " + path +
                   " is not a DXF drawing; tvrhost replaces only drawings (save under another "
                   "name).\n");
        host.failed = host.failed || !host.reader.interactive();
        return false;
    }
    standin::Result<void> saved = host.writeDrawing(path);
    if (!saved) {
        host.print("Not saved: " + saved.error() + "\n");
        host.failed = host.failed || !host.reader.interactive();
        return false;
    }
    // Journal steps build on the opened drawing's contents. Saving over that drawing changes their
    // base, so the callback handles it; a save elsewhere is just one more step, kept with its
    // absolute path so that it does not depend on the working folder.
    if (sameFile(path, host.inputPath)) {
        if (host.savedOverOpened) host.savedOverOpened();
    } else {
        keepStep(host, savedStep(standin::utf8Of(std::filesystem::absolute(target, error))));
    }
    // Set after the write has succeeded: modified() compares the history with this state, and quit
    // relies on it.
    host.saved = host.history.state();
    host.print("Saved " + path + "\n");
    return true;
}

// True means the session may end, which includes the case where changes are dropped for want of a
// target; false means that a save was tried and failed.
bool finishSession(Host& host) {
    if (!host.modified()) return true;
    std::string target =
        host.outputPath.empty() && host.overwrite ? host.inputPath : host.outputPath;
    if (target.empty()) {
        host.print(
            "Unsaved changes dropped: there is no output drawing (use -o OUT.dxf or "
            "saveas PATH).\n");
        return true;
    }
    if (saveDrawing(host, target)) return true;
    // saveDrawing sets this for scripts; here it is set at a terminal too, because the session is
    // ending with its work unsaved.
    host.failed = true;
    return false;
}

}  // namespace tvrhost

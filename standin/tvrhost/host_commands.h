// The commands that tvrhost itself answers at the "Command: " prompt (list, undo, redo, save,
// saveas, open, help, quit), as a table of name, help and handler, and the rules for saving.
// `open` is open_command.h's.
//
// Undo and redo are the host's (standin/undo_history.h): each step, like each placement, is kept
// in the session's journal before it is reported.
//
// Saving never writes over the drawing that was opened unless --overwrite was given. `save`
// writes the output drawing: the -o path, else the last `saveas` path, else (with
// --overwrite) the opened drawing. A file that is replaced is first kept as FILE.bak (unless
// --no-backup). `saveas` onto an existing file that is not a DXF drawing is refused; onto
// another existing drawing than the output, a person is asked first (a script's saveas stands as
// written). `quit`, and the end of the input, save unsaved changes to the output drawing when
// there is one; without one a script's changes are dropped with a note, and at a terminal the
// first `quit` warns and a second one drops them. "Unsaved" means the drawing differs from what
// was last saved (or opened): undoing back to it leaves nothing to save.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "dxf/drawing.h"
#include "journal.h"
#include "line_reader.h"
#include "standin/database.h"
#include "standin/result.h"
#include "standin/undo_history.h"

namespace tvrhost {

struct Host {
    AcDbDatabase& database;
    standin::UndoHistory& history;
    Journal& journal;
    // Writes the drawing to a path, or says why it did not.
    std::function<standin::Result<void>(const std::string& path)> writeDrawing;
    LineReader& reader;
    std::string inputPath;
    std::string outputPath;  // empty when there is no output drawing
    bool overwrite = false;
    // Called after a save over the opened drawing itself: what the journal's steps build on
    // has changed.
    std::function<void()> savedOverOpened = nullptr;
    // Asks a person a yes-or-no question (a terminal, the page): true for yes, false for no,
    // nothing when they give no answer (Esc, the end of the input). Null when nobody can be
    // asked (a script).
    std::function<std::optional<bool>(const std::string& question)> ask = nullptr;

    // Whether a path is a file that the page uploaded, forgotten once asked: `open` removes
    // such a file again when it does not open it. Null without the page.
    std::function<bool(const std::string& path)> takeUpload = nullptr;

    // Set by `open` once the drawing it names is read and this one's work is saved or dropped:
    // the command loop ends, and tvrhost goes on with that drawing.
    struct Switch {
        std::unique_ptr<dxf::Drawing> drawing;
        std::string path;
    };
    std::optional<Switch> switchTo = std::nullopt;

    std::uint64_t saved = 0;  // the history's state when the drawing was last saved or opened
    bool quitRequested = false;
    bool quitWarned = false;
    bool failed = false;  // a save failed or could not be made: the exit status is 1

    bool modified() const { return history.state() != saved; }
    void print(const std::string& text) const { reader.print(text); }
};

// Keeps a step in the session's journal; when that fails, says once that the work from now on
// is not protected against a crash.
void keepStep(Host& host, const JournalStep& step);

struct HostCommand {
    const char* name;
    const char* alias;      // a short name, or ""
    const char* arguments;  // shown in help, e.g. "PATH"
    const char* help;
    void (*run)(Host& host, const std::string& arguments);
};

// The host's own command of that name (any case), or null.
const HostCommand* findHostCommand(const std::string& name);

// Saves to path unless it is the opened drawing and --overwrite was not given; reports on the
// command line. True when the drawing was written.
bool saveDrawing(Host& host, const std::string& path);

// What happens at quit or at the end of the input: saves unsaved changes to the output
// drawing, or reports that they are dropped. False when a save failed.
bool finishSession(Host& host);

// True when the two paths name one file (the second may not exist yet).
bool sameFile(const std::string& a, const std::string& b);

}  // namespace tvrhost

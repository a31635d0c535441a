// The commands that tvrhost itself answers at the "Command: " prompt (list, save, saveas,
// help, quit), as a table of name, help and handler, and the rules for saving.
//
// Saving never writes over the drawing that was opened unless --overwrite was given. `save`
// writes the output drawing: the -o path, else the last `saveas` path, else (with
// --overwrite) the opened drawing. `quit`, and the end of the input, save unsaved changes to
// the output drawing when there is one; without one a script's changes are dropped with a
// note, and at a terminal the first `quit` warns and a second one drops them.
#pragma once

#include <functional>
#include <string>

#include "line_reader.h"
#include "standin/database.h"
#include "standin/result.h"

namespace tvrhost {

// What the drawing looked like when it was opened or last saved; a change in either number
// means there is something to save (the module only ever adds labels).
struct DrawingState {
    std::size_t entities = 0;
    Adesk::UInt64 handseed = 0;
    friend bool operator==(const DrawingState&, const DrawingState&) = default;
};
DrawingState stateOf(const AcDbDatabase& database);

struct Host {
    AcDbDatabase& database;
    // Writes the drawing to a path, or says why it did not.
    std::function<standin::Result<void>(const std::string& path)> writeDrawing;
    LineReader& reader;
    std::string inputPath;
    std::string outputPath;  // empty when there is no output drawing
    bool overwrite = false;

    DrawingState saved;
    bool quitRequested = false;
    bool quitWarned = false;
    bool failed = false;  // a save failed or could not be made: the exit status is 1

    bool modified() const { return stateOf(database) != saved; }
    void print(const std::string& text) const { reader.print(text); }
};

struct HostCommand {
    const char* name;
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

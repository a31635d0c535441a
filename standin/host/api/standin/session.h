// The host's state while a drawing is open: the current drawing, the user, the command-line
// output and the fault switches. One session is current at a time; the host's global
// operations (acedSSGet, acutPrintf, AcEdJig::drag, append, ...) act on it. Tests make one per
// case; the host program makes one per drawing.
#pragma once

#include <functional>
#include <ostream>
#include <string>

#include "standin/database.h"
#include "standin/user_input.h"

namespace standin {

// Switches that make host operations fail, for tests of the failure paths.
struct Faults {
    bool failExtensionModuleInit = false;  // AfxInitExtensionModule returns FALSE
    bool failClone = false;                // AcDbEntity::clone returns null
};

// Counts of the host's UI and MFC start-up calls, for tests of a module's attach and detach.
struct StartupCalls {
    int initAcUi = 0;
    int initExtensionModule = 0;
    int termExtensionModule = 0;
    int dynLinkLibraries = 0;
};

class Session {
  public:
    // Becomes the current session; the previous one is restored on destruction.
    Session(AcDbDatabase& database, UserInput& input);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    static Session* current();

    AcDbDatabase& database() { return *database_; }
    // The drawing the host has switched to (tvrhost's open): the commands act on it from now on.
    void setDatabase(AcDbDatabase& database) { database_ = &database; }
    UserInput& input() { return input_; }
    Faults& faults() { return faults_; }

    // Everything printed on the command line (acutPrintf and the host's prompts), as UTF-8,
    // byte for byte: carriage returns and line feeds as they were printed.
    const std::string& transcript() const { return transcript_; }
    void clearTranscript() { transcript_.clear(); }
    // Also writes each printed piece to out as it comes (the host program's terminal).
    void echoTo(std::ostream* out) { echo_ = out; }
    void print(const std::u16string& text);
    void printUtf8(const std::string& text);
    // When on, the host reports each label that a drag appends on a line of its own
    // (feedback.h's placedLabelLine); the host program turns it on, tests of the bare host
    // leave it off.
    void reportPlacements(bool on) { reportPlacements_ = on; }
    bool reportsPlacements() const { return reportPlacements_; }
    // Told of each entity that a drag appends, once the drawing holds it and before the host
    // reports it: the host program records the step there (undo, its journal), so that a step
    // is kept before the user is told of it.
    void onAppend(std::function<void(AcDbObjectId)> listener) { onAppend_ = std::move(listener); }
    void appended(AcDbObjectId id) const {
        if (onAppend_) onAppend_(id);
    }

    // The entity that a drag shows under the cursor, as of the last sample the jig took;
    // null outside a drag and before its first sample. Owned by the jig.
    const AcDbEntity* dragged() const { return dragged_; }
    void setDragged(const AcDbEntity* entity) { dragged_ = entity; }

  private:
    AcDbDatabase* database_;
    UserInput& input_;
    Faults faults_;
    std::string transcript_;
    std::ostream* echo_ = nullptr;
    const AcDbEntity* dragged_ = nullptr;
    bool reportPlacements_ = false;
    std::function<void(AcDbObjectId)> onAppend_;
    Session* previous_;
};

// Process-wide: the start-up call counts, and the fault switch that applies before any session
// exists (Windows attaches a module before the host opens a drawing).
StartupCalls& startupCalls();
Faults& processFaults();

}  // namespace standin

// One drawing open in tvrhost and what belongs to it while it is open: the drawing read, its undo
// history, its journal and the Host that the commands act on. tvrhost makes one at start and
// one for each drawing that `open` switches to; the command line, the module and the page stay.
//
// The journal builds on the drawing as it was read; after a save over it, on that file.
// Not copyable or movable: the Host refers to the members.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "dxf/drawing.h"
#include "host_commands.h"
#include "journal.h"
#include "line_reader.h"
#include "standin/result.h"
#include "standin/undo_history.h"

namespace tvrhost {

struct DrawingPlace {
    std::string path;        // the drawing, as given (UTF-8)
    std::string output;      // the output drawing, empty when there is none
    bool overwrite = false;  // the drawing itself may be written over
    bool backup = true;      // a file a save replaces is kept as FILE.bak
};

class OpenDrawing {
  public:
    // `stateFolder` holds the journal; when there is none (why is the caller's to say), the
    // drawing keeps none.
    OpenDrawing(std::unique_ptr<dxf::Drawing> drawing, const DrawingPlace& place,
                LineReader& reader, const standin::Result<std::filesystem::path>& stateFolder);
    OpenDrawing(const OpenDrawing&) = delete;
    OpenDrawing& operator=(const OpenDrawing&) = delete;

    dxf::Drawing& drawing() { return *drawing_; }
    Host& host() { return host_; }
    // The drawing's header for the journal as it is now: its bytes as read, or the file saved
    // over it.
    standin::Result<JournalHeader> journalHeader() const;

  private:
    std::unique_ptr<dxf::Drawing> drawing_;
    std::filesystem::path path_;
    std::filesystem::path savedOver_;
    Journal journal_;
    standin::UndoHistory history_;
    Host host_;
};

}  // namespace tvrhost

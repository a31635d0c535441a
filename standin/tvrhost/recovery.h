// Recovery at start: the journal of an earlier session on the same drawing that did not end
// cleanly (a crash, a killed process, a lost terminal) holds work that was not saved. tvrhost
// says what it found, e.g. "3 labels placed 18:02-18:07 were not saved", and
//   - with --recover replays it: the session is exactly as it was after the last step kept, so
//     `list` shows the labels, `undo` takes them back and `save` writes them;
//   - with --discard-recovery drops it;
//   - at a terminal or in the page asks which; no answer leaves it for a later start;
//   - in a script, or with no terminal, leaves it where it is and says so on standard error.
// While an earlier journal is left where it is, the session keeps none of its own (the journal's
// name is the drawing's). One that another running tvrhost holds belongs to a live session and
// is left alone the same way. A journal made for the drawing as it was before another program
// changed it is not applied; it is set aside as NAME.journal.old and said so. A journal whose
// work was all saved is removed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "host_commands.h"
#include "journal_format.h"
#include "standin/database.h"
#include "standin/result.h"
#include "standin/undo_history.h"

namespace tvrhost {

enum class RecoveryChoice { Ask, Recover, Discard };

// What an earlier session's steps left unsaved: the labels placed and the ones undone since its
// last save (or since the drawing was opened), and when the steps after that save were made.
struct UnsavedWork {
    std::size_t placed = 0;
    std::size_t undone = 0;
    std::int64_t first = 0;  // seconds since 1970
    std::int64_t last = 0;
    bool empty() const { return placed == 0 && undone == 0; }
};
UnsavedWork unsavedWork(const std::vector<JournalStep>& steps);

// "3 labels placed 18:02-18:07", "1 label placed and 2 undone 09:15" (local time; the date too
// when it is not today's).
std::string describe(const UnsavedWork& work);

// Replays steps onto the drawing they were made on, in order: how many were applied, and why
// the rest were not (a step that does not fit the drawing; none should).
struct Replayed {
    std::size_t steps = 0;
    std::string stopped;
};
Replayed replaySteps(const std::vector<JournalStep>& steps, AcDbDatabase& database,
                     standin::UndoHistory& history);

// Looks for an earlier session's journal of the drawing and acts on it as chosen (above).
// `current` gives the drawing's header as it is now (its size and hash), `name` names it in
// messages; warnings go to `errors`, the rest to the host's command line.
void recoverEarlierSession(Host& host, RecoveryChoice choice,
                           const std::function<standin::Result<JournalHeader>()>& current,
                           const std::string& name, std::ostream& errors);

}  // namespace tvrhost

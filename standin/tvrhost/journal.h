// The journal of one tvrhost session: every step that changes the drawing (a placement, an
// undo, a redo) and every save, kept on disk (journal_format.h) before the host reports the step,
// so that a session that ends without a clean end can be recovered (recovery.h).
//
// It lives in the user's state folder (journal_file.h), named from the opened drawing's full
// path: its file name's stem, cut to a readable length, then 16 hexadecimal digits of the SHA-256
// of journalKey(), e.g. "plan-3f9c0a1b2c3d4e5f.journal". The file is made with the first step,
// so a session that changes nothing leaves none; a clean end removes it.
//
// Keeping a step can fail (a full disk, a folder that cannot be made): the session goes on, and
// the caller tells the user that what follows is not protected; no later step is kept, as a
// journal with a hole could not be replayed, but the steps kept before stay recoverable until a
// clean end removes them.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "journal_file.h"
#include "journal_format.h"
#include "standin/result.h"

namespace tvrhost {

// Where the journal of the drawing at that path lives in the state folder.
std::filesystem::path journalPath(const std::filesystem::path& stateFolder,
                                  const std::filesystem::path& drawing);

// The header of a journal of the drawing at `drawing` whose bytes are these, begun now.
// `hashed`, when set, is told of each part of the bytes once it is hashed, so that bytes mapped
// from the file need not all stay in memory.
JournalHeader journalHeader(const std::filesystem::path& drawing, std::string_view bytes,
                            const std::function<void(std::string_view)>& hashed = {});
// The same for the file as it is on disk, read in pieces.
standin::Result<JournalHeader> journalHeaderOfFile(const std::filesystem::path& drawing);

class Journal {
  public:
    // A journal at `path`, its header (the drawing's size and hash) made by `header` when the
    // first step is kept.
    Journal(std::filesystem::path path, std::function<standin::Result<JournalHeader>()> header);
    Journal(const Journal&) = delete;
    Journal& operator=(const Journal&) = delete;
    ~Journal();

    const std::filesystem::path& path() const { return path_; }
    // Whether steps are kept: not after stop() or a failure.
    bool keeping() const { return keeping_; }
    // Keeps no step from now on (another tvrhost holds this drawing's journal, or an earlier
    // session's journal was left where it is).
    void stop();
    // Goes on with an earlier session's journal, recovered: its file, held, whose first `size`
    // bytes are the whole records replayed; anything after them is cut off.
    standin::Result<void> takeOver(std::unique_ptr<JournalFile> file, std::size_t size);
    // Keeps the step on disk before returning; the first step makes the file, with its header.
    standin::Result<void> keep(const JournalStep& step);
    // Removes the file: the work is saved or dropped. A later step begins a new journal.
    void remove();

  private:
    standin::Result<void> begin();

    std::filesystem::path path_;
    std::function<standin::Result<JournalHeader>()> header_;
    std::unique_ptr<JournalFile> file_;
    bool keeping_ = true;
};

}  // namespace tvrhost

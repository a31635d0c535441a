// The files of tvrhost's journals, as the platform keeps them: the state folder they live in,
// and one journal open for this process alone. POSIX systems: journal_file_posix.cpp (flock, and
// fsync of the file and of its folder's entry); Windows: journal_file_win32.cpp (a share mode
// that lets no other writer in, FlushFileBuffers, deletion through the open handle).
//
// The state folder is the user's: $XDG_STATE_HOME/tvrhost, else ~/.local/state/tvrhost, on POSIX
// systems; %LOCALAPPDATA%\tvrhost on Windows. Never beside the user's drawings.
//
// A journal open here is held against every other tvrhost until it is closed or the process
// ends, however it ends (a killed process lets go of it too): one that another running tvrhost
// holds is InUse, which is how a live session's journal is told from a crashed one's.
#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "standin/result.h"

namespace tvrhost {

// The state folder, which may not exist yet; a failure when the environment names none (no
// home folder).
standin::Result<std::filesystem::path> stateFolder();

// The text that names a drawing's journal: the drawing's full path with its links resolved, as
// UTF-8; in one case on Windows, whose file names are case-insensitive.
std::string journalKey(const std::filesystem::path& drawing);

// Creates the folder and those above it that are missing, for the user alone, each new one's
// entry made durable in its parent.
standin::Result<void> makeFolder(const std::filesystem::path& folder);

class JournalFile {
  public:
    enum class Status { Opened, Missing, InUse, Failed };
    struct Opened;
    // Opens the journal at path for this process alone. An existing journal only unless
    // `create`, which makes a new empty one when there is none (and the folder's entry for it
    // durable). Missing: there is none and `create` was not asked; InUse: another process holds
    // it; Failed: the message says why.
    static Opened open(const std::filesystem::path& path, bool create);

    JournalFile(JournalFile&&) noexcept;
    JournalFile& operator=(JournalFile&&) noexcept;
    ~JournalFile();

    // The whole file; a failure when it cannot be read or is larger than maxBytes.
    standin::Result<std::string> readAll(std::size_t maxBytes);
    // Cuts the file to its first `size` bytes, durably.
    standin::Result<void> truncate(std::size_t size);
    // Appends the bytes and returns once they are on disk.
    standin::Result<void> append(std::string_view bytes);
    // Removes the file and lets go of it.
    void remove();

  private:
    struct Handle;
    explicit JournalFile(std::unique_ptr<Handle> handle);
    std::unique_ptr<Handle> handle_;
};

struct JournalFile::Opened {
    Status status = Status::Failed;
    std::unique_ptr<JournalFile> file;  // when Opened
    std::string error;                  // when Failed
};

}  // namespace tvrhost

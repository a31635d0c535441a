// Regular files only, replaced whole: file_replace.h on Windows. The new content goes to a named
// temporary beside the file, is flushed to disk, and takes the file's place in one
// MoveFileExW(MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH); a failure removes the
// temporary. Through symbolic links and junctions the file they lead to is replaced. Where
// POSIX systems hold SIGINT and SIGTERM, a console's Ctrl+C and Ctrl+Break wait here until the
// save under way has ended. Permissions are the folder's, as for any new file there.
#include <windows.h>

#include <algorithm>
#include <iterator>
#include <mutex>
#include <random>
#include <string>

#include "dxf/file_replace.h"
#include "standin/unique_handle.h"
#include "standin/windows_text.h"

namespace dxf {
namespace {

// Temporary names tried before giving up when each is taken.
constexpr int kNameAttempts = 100;
// The longest name a folder entry can have, in UTF-16 code units.
constexpr std::size_t kNameMax = 255;

standin::Failure failed(const char* what) {
    return {std::string(what) + ": " + standin::windowsErrorText(GetLastError())};
}

// Held while a save is under way. The console's control handler (called on a thread of its
// own) takes it too, so that Ctrl+C ends the program only between saves.
std::mutex& saving() {
    static std::mutex mutex;
    return mutex;
}

BOOL WINAPI waitForTheSave(DWORD) {
    const std::lock_guard<std::mutex> wait(saving());
    return FALSE;  // then the next handler, in the end the system's, acts
}

class SaveInProgress {
  public:
    SaveInProgress() : lock_(saving()) {
        static const bool installed = SetConsoleCtrlHandler(waitForTheSave, TRUE) != 0;
        static_cast<void>(installed);
    }

  private:
    std::lock_guard<std::mutex> lock_;
};

// A named temporary, removed when it goes unless it took the file's place.
class NamedTemporary {
  public:
    ~NamedTemporary() {
        if (!path_.empty()) DeleteFileW(path_.c_str());
    }
    NamedTemporary() = default;
    NamedTemporary(const NamedTemporary&) = delete;
    NamedTemporary& operator=(const NamedTemporary&) = delete;
    const std::wstring& path() const { return path_; }
    void set(std::wstring path) { path_ = std::move(path); }
    void kept() { path_.clear(); }

  private:
    std::wstring path_;
};

// What a path leads to: the file at the end of its links, or the path itself when nothing is
// there yet.
standin::Result<std::filesystem::path> resolve(const std::filesystem::path& path) {
    const standin::UniqueHandle existing(
        CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!existing) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return path;
        if (error == ERROR_CANT_RESOLVE_FILENAME) {
            return standin::Failure{"its symbolic links form a loop"};
        }
        return failed("cannot look at it");
    }
    if (GetFileType(existing.get()) != FILE_TYPE_DISK) {
        return standin::Failure{
            "it is a device, not a regular file; only a regular file is replaced"};
    }
    BY_HANDLE_FILE_INFORMATION information;
    if (!GetFileInformationByHandle(existing.get(), &information))
        return failed("cannot look at it");
    if (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        return standin::Failure{"it is a folder; only a regular file is replaced"};
    }
    if (information.dwFileAttributes & FILE_ATTRIBUTE_READONLY) {
        return standin::Failure{"it is read-only"};
    }
    std::wstring final(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetFinalPathNameByHandleW(
            existing.get(), final.data(), static_cast<DWORD>(final.size()), FILE_NAME_NORMALIZED);
        if (length == 0) return path;  // the system cannot say; the path names the file
        if (length < final.size()) {
            final.resize(length);
            return std::filesystem::path(final);
        }
        final.resize(length);
    }
}

// A temporary name beside `name`: a dot, the name (cut when needed) and a random tail, within
// the longest name a folder entry can have.
std::wstring temporaryName(const std::wstring& name, std::mt19937_64& random) {
    static constexpr wchar_t kAlphabet[] = L"abcdefghijklmnopqrstuvwxyz0123456789";
    std::wstring tail = L".";
    for (int i = 0; i < 8; ++i) tail += kAlphabet[random() % (std::size(kAlphabet) - 1)];
    const std::size_t room = kNameMax - tail.size() - 1;
    std::wstring kept = name.substr(0, room);
    // A cut between the two halves of a surrogate pair would leave half a character.
    if (kept.size() < name.size() && !kept.empty() && kept.back() >= 0xD800 &&
        kept.back() <= 0xDBFF) {
        kept.pop_back();
    }
    return L"." + kept + tail;
}

// Makes FILE.bak beside the file its content as it is now, whole: a second name for the same
// file (which the move that then replaces the file leaves as the only one), or where the volume
// has no hard links (FAT) a copy, flushed. Either takes the .bak's place in one move, so the
// .bak is always a complete copy: the one before, or this.
standin::Result<void> keepBackup(const std::filesystem::path& file, std::mt19937_64& random) {
    const std::filesystem::path backup = backupPath(file);
    const std::wstring backupName = backup.filename().wstring();
    if (backupName.size() > kNameMax) {
        return standin::Failure{"cannot keep its backup: " + standin::fromWide(backupName) +
                                " is too long a name"};
    }
    const DWORD attributes = GetFileAttributesW(backup.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT))) {
        return standin::Failure{"cannot keep its backup " + standin::fromWide(backupName) +
                                ": it is not a regular file"};
    }
    const std::filesystem::path folder = backup.parent_path();
    NamedTemporary temporary;
    bool copied = false;
    for (int attempt = 0; temporary.path().empty(); ++attempt) {
        std::wstring candidate = (folder / temporaryName(backupName, random)).wstring();
        if (CreateHardLinkW(candidate.c_str(), file.c_str(), nullptr)) {
            temporary.set(std::move(candidate));
        } else if (CopyFileW(file.c_str(), candidate.c_str(), TRUE)) {
            temporary.set(std::move(candidate));
            copied = true;
        } else if (GetLastError() != ERROR_FILE_EXISTS || attempt == kNameAttempts) {
            return failed("cannot keep its backup");
        }
    }
    if (copied) {
        const standin::UniqueHandle copy(CreateFileW(temporary.path().c_str(), GENERIC_WRITE, 0,
                                                     nullptr, OPEN_EXISTING, 0, nullptr));
        if (!copy || !FlushFileBuffers(copy.get())) return failed("cannot keep its backup");
    }
    if (!MoveFileExW(temporary.path().c_str(), backup.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        return failed("cannot keep its backup");
    }
    temporary.kept();
    return {};
}

bool writeAll(HANDLE file, std::span<const std::string_view> pieces) {
    for (std::string_view piece : pieces) {
        while (!piece.empty()) {
            const auto chunk = static_cast<DWORD>(std::min<std::size_t>(piece.size(), 1u << 30));
            DWORD written = 0;
            if (!WriteFile(file, piece.data(), chunk, &written, nullptr) || written == 0) {
                return false;
            }
            piece.remove_prefix(written);
        }
    }
    return true;
}

}  // namespace

// Files are read into copies here, never mapped, so every piece is written from memory.
standin::Result<void> replaceFile(const std::filesystem::path& path,
                                  std::span<const std::string_view> pieces, MappedSource,
                                  bool backup) {
    standin::Result<std::filesystem::path> resolved = resolve(path);
    if (!resolved) return standin::Failure{resolved.error()};
    const std::filesystem::path& target = *resolved;
    const std::filesystem::path folder =
        target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
    const std::wstring name = target.filename().wstring();

    const SaveInProgress held;
    std::mt19937_64 random(std::random_device{}());
    NamedTemporary temporary;
    standin::UniqueHandle file;
    for (int attempt = 0; !file; ++attempt) {
        std::wstring candidate = (folder / temporaryName(name, random)).wstring();
        file = standin::UniqueHandle(CreateFileW(candidate.c_str(), GENERIC_WRITE, 0, nullptr,
                                                 CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (file) {
            temporary.set(std::move(candidate));
        } else if (GetLastError() != ERROR_FILE_EXISTS || attempt == kNameAttempts) {
            return failed("cannot create a temporary file beside it");
        }
    }
    if (!writeAll(file.get(), pieces)) return failed("cannot write the temporary file");
    if (!FlushFileBuffers(file.get())) return failed("cannot write the temporary file");
    file = standin::UniqueHandle();  // a file still open cannot take another's place
    if (backup && GetFileAttributesW(target.c_str()) != INVALID_FILE_ATTRIBUTES) {
        standin::Result<void> kept = keepBackup(target, random);
        if (!kept) return kept;
    }
    if (!MoveFileExW(temporary.path().c_str(), target.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        return failed("cannot replace the file");
    }
    temporary.kept();
    return {};
}

}  // namespace dxf

// The journal's files on Windows (journal_file.h): held by a share mode that lets other processes
// read but not write nor open it again for writing, which the system lets go of when the process
// ends however it ends; written with WriteFile and FlushFileBuffers; removed through the open
// handle, so that no other tvrhost can take it up between the close and the deletion.
#include <windows.h>

#include <cstdlib>

#include "journal_file.h"
#include "standin/unique_handle.h"
#include "standin/windows_text.h"

namespace tvrhost {

namespace fs = std::filesystem;

namespace {

// Reads the thread's last error, so it must run before any other system call can replace the code
// of the one that failed.
standin::Failure failed(const std::string& what) {
    return {what + ": " + standin::windowsErrorText(GetLastError())};
}

}  // namespace

// No path is kept, since remove() deletes through the handle; closing the handle is also what lets
// other processes open the journal for writing again.
struct JournalFile::Handle {
    standin::UniqueHandle file;
};

standin::Result<fs::path> stateFolder() {
    const wchar_t* local = _wgetenv(L"LOCALAPPDATA");
    // An empty value counts as unset: joined with the name below it would give a relative path,
    // under whatever folder the process runs in.
    if (local == nullptr || *local == L'\0') {
        return standin::Failure{"LOCALAPPDATA names no folder"};
    }
    return fs::path(local) / L"tvrhost";
}

std::string journalKey(const fs::path& drawing) {
    std::error_code error;
    // The weak form resolves the part of the path that exists, so a drawing not yet on disk still
    // gets a key. If resolving fails, the absolute path with its links left alone is used.
    fs::path full = fs::weakly_canonical(fs::absolute(drawing, error), error);
    if (error) full = fs::absolute(drawing, error);
    std::wstring text = full.wstring();
    // As the file system compares names: upper case, letter by letter, as NTFS's table does.
    CharUpperBuffW(text.data(), static_cast<DWORD>(text.size()));
    return standin::fromWide(text);
}

standin::Result<void> makeFolder(const fs::path& folder) {
    const DWORD attributes = GetFileAttributesW(folder.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        if (attributes & FILE_ATTRIBUTE_DIRECTORY) return {};
        return standin::Failure{"cannot make the folder " + standin::fromWide(folder.wstring()) +
                                ": a file has its name"};
    }
    // Parents come first, by recursion that ends at the first folder found to exist, or at a root,
    // whose parent is itself.
    if (folder.has_parent_path() && folder.parent_path() != folder) {
        standin::Result<void> parent = makeFolder(folder.parent_path());
        if (!parent) return parent;
    }
    // Another process may make the same folder after the check above; finding it there now is as
    // good as having made it.
    if (!CreateDirectoryW(folder.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
        return failed("cannot make the folder " + standin::fromWide(folder.wstring()));
    }
    return {};
}

JournalFile::Opened JournalFile::open(const fs::path& path, bool create) {
    // Opening and holding are one step here, so no check is needed afterwards that the path still
    // names this file. Leaving out FILE_SHARE_WRITE makes a second open fail, as it asks for
    // GENERIC_WRITE; DELETE access is what remove() needs later.
    standin::UniqueHandle file(CreateFileW(
        path.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, FILE_SHARE_READ | FILE_SHARE_DELETE,
        nullptr, create ? OPEN_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        const DWORD error = GetLastError();
        // A state folder that does not exist yet gives ERROR_PATH_NOT_FOUND, which means no
        // journal just as a missing file does.
        if (!create && (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)) {
            return {Status::Missing, nullptr, ""};
        }
        // Held by another tvrhost, or being removed by one.
        if (error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED) {
            return {Status::InUse, nullptr, ""};
        }
        return {Status::Failed, nullptr,
                failed("cannot open " + standin::fromWide(path.wstring())).message};
    }
    auto handle = std::make_unique<Handle>(Handle{std::move(file)});
    return {Status::Opened, std::unique_ptr<JournalFile>(new JournalFile(std::move(handle))), ""};
}

JournalFile::JournalFile(std::unique_ptr<Handle> handle) : handle_(std::move(handle)) {}
JournalFile::JournalFile(JournalFile&&) noexcept = default;
JournalFile& JournalFile::operator=(JournalFile&&) noexcept = default;
// These members are defaulted here and not in the header because destroying the unique_ptr needs
// Handle to be a complete type.
JournalFile::~JournalFile() = default;

standin::Result<std::string> JournalFile::readAll(std::size_t maxBytes) {
    LARGE_INTEGER size;
    if (!GetFileSizeEx(handle_->file.get(), &size)) return failed("cannot read the journal");
    // Checked before the string is allocated, so an oversized file costs no memory.
    if (static_cast<std::uint64_t>(size.QuadPart) > maxBytes) {
        return standin::Failure{"the journal is larger than " + std::to_string(maxBytes) +
                                " bytes"};
    }
    std::string bytes(static_cast<std::size_t>(size.QuadPart), '\0');
    LARGE_INTEGER start{};
    // Reads and writes share the handle's one file position, which may be anywhere by now;
    // append() likewise seeks for itself.
    if (!SetFilePointerEx(handle_->file.get(), start, nullptr, FILE_BEGIN)) {
        return failed("cannot read the journal");
    }
    std::size_t got = 0;
    while (got < bytes.size()) {
        DWORD n = 0;
        // ReadFile counts in a DWORD, so a larger remainder is read in pieces of at most 1 GiB.
        if (!ReadFile(handle_->file.get(), bytes.data() + got,
                      static_cast<DWORD>(std::min<std::size_t>(bytes.size() - got, 1u << 30)), &n,
                      nullptr)) {
            return failed("cannot read the journal");
        }
        if (n == 0) break;
        got += n;
    }
    // If the file ended early, this drops the zero bytes that were never filled.
    bytes.resize(got);
    return bytes;
}

standin::Result<void> JournalFile::truncate(std::size_t size) {
    LARGE_INTEGER at;
    at.QuadPart = static_cast<LONGLONG>(size);
    // SetEndOfFile cuts at the current position, so the move must come first; the flush then makes
    // the cut durable.
    if (!SetFilePointerEx(handle_->file.get(), at, nullptr, FILE_BEGIN) ||
        !SetEndOfFile(handle_->file.get()) || !FlushFileBuffers(handle_->file.get())) {
        return failed("cannot write the journal");
    }
    return {};
}

standin::Result<void> JournalFile::append(std::string_view bytes) {
    HANDLE file = handle_->file.get();
    LARGE_INTEGER end;
    const LARGE_INTEGER zero{};
    // Moving by zero from the end also reports the old length in `end`, the point a failed write
    // is cut back to.
    if (!SetFilePointerEx(file, zero, &end, FILE_END)) return failed("cannot write the journal");
    while (!bytes.empty()) {
        DWORD written = 0;
        if (!WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) ||
            written == 0) {
            // A record written in part would end the journal when read: it is taken back.
            const DWORD error = GetLastError();
            SetFilePointerEx(file, end, nullptr, FILE_BEGIN);
            SetEndOfFile(file);
            // The two calls that take the record back may change the last error, and failed() has
            // to report the write's own.
            SetLastError(error);
            return failed("cannot write the journal");
        }
        bytes.remove_prefix(written);
    }
    // Until this succeeds the bytes may be only in the system's cache, so success is not reported
    // before it.
    if (!FlushFileBuffers(file)) return failed("cannot write the journal");
    return {};
}

void JournalFile::remove() {
    // This only marks the file; it goes when its last handle closes. Opens tried while the mark
    // stands are refused, which open() reports as InUse.
    FILE_DISPOSITION_INFO disposition{TRUE};
    SetFileInformationByHandle(handle_->file.get(), FileDispositionInfo, &disposition,
                               sizeof disposition);
    // The handle is empty from here on, so the object must not be read or written again.
    handle_->file = standin::UniqueHandle();
}

}  // namespace tvrhost

// Reading a whole regular file (file_read.h) on Windows. The path goes to the system as UTF-16,
// so that any name opens; a file that others have open for writing or deleting is still read,
// as on POSIX systems.
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>

#include "file_read.h"
#include "standin/unique_handle.h"
#include "standin/windows_text.h"

namespace dxf {
namespace {

standin::Failure failed(const char* what) {
    return {std::string(what) + ": " + standin::windowsErrorText(GetLastError())};
}

}  // namespace

standin::Result<FileBytes> readRegularFile(const std::filesystem::path& path) {
    using standin::Failure;
    // Backup semantics open a folder too, so that it is named as one below rather than
    // refused with "access denied".
    const standin::UniqueHandle file(CreateFileW(
        path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!file) return failed("cannot open the file");
    switch (GetFileType(file.get())) {
        case FILE_TYPE_DISK:
            break;
        case FILE_TYPE_PIPE:
            return Failure{"cannot read the file: it is a pipe, not a regular file"};
        default:
            return Failure{"cannot read the file: it is a device, not a regular file"};
    }
    BY_HANDLE_FILE_INFORMATION information;
    if (!GetFileInformationByHandle(file.get(), &information)) {
        return failed("cannot read the file");
    }
    if (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        return Failure{"cannot read the file: it is a folder"};
    }
    const auto size = (std::uint64_t{information.nFileSizeHigh} << 32) | information.nFileSizeLow;
    if (size > std::numeric_limits<std::size_t>::max() - 1) {
        return Failure{"cannot read the file: it does not fit in memory"};
    }
    char* buffer = static_cast<char*>(std::malloc(static_cast<std::size_t>(size) + 1));
    if (buffer == nullptr) return Failure{"cannot read the file: it does not fit in memory"};
    std::shared_ptr<const void> owner(buffer, std::free);
    std::size_t filled = 0;
    while (filled < size) {
        // ReadFile takes at most 4 GB less one byte at a time.
        const auto want = static_cast<DWORD>(
            std::min<std::uint64_t>(size - filled, std::numeric_limits<DWORD>::max()));
        DWORD got = 0;
        if (!ReadFile(file.get(), buffer + filled, want, &got, nullptr)) {
            return failed("cannot read the file");
        }
        if (got == 0) break;  // the file shrank while being read: take what is there
        filled += got;
    }
    return FileBytes{std::move(owner), std::string_view(buffer, filled), nullptr};
}

}  // namespace dxf

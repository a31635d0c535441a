// Reading a whole regular file (file_read.h) on POSIX systems.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "file_kind_posix.h"
#include "file_read.h"
#include "standin/unique_fd.h"

namespace dxf {

standin::Result<FileBytes> readRegularFile(const std::filesystem::path& path) {
    using standin::Failure;
    // Non-blocking, so that a FIFO is refused below instead of waiting for a writer.
    const standin::UniqueFd fd(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!fd) return Failure{std::string("cannot open the file: ") + std::strerror(errno)};
    struct stat status;
    if (fstat(fd.get(), &status) != 0) {
        return Failure{std::string("cannot read the file: ") + std::strerror(errno)};
    }
    if (!S_ISREG(status.st_mode)) {
        return Failure{"cannot read the file: " + notARegularFile(status.st_mode)};
    }
    const auto size = static_cast<std::size_t>(status.st_size);
    // A large drawing goes into huge pages: a few hundred page faults instead of tens of
    // thousands.
    constexpr std::size_t kHugePage = std::size_t{2} << 20;
    char* buffer = nullptr;
    if (size >= kHugePage) {
        const std::size_t rounded = (size + kHugePage - 1) / kHugePage * kHugePage;
        buffer = static_cast<char*>(std::aligned_alloc(kHugePage, rounded));
        if (buffer) madvise(buffer, rounded, MADV_HUGEPAGE);
    } else {
        buffer = static_cast<char*>(std::malloc(size + 1));
    }
    if (buffer == nullptr) return Failure{"cannot read the file: it does not fit in memory"};
    std::shared_ptr<const void> owner(buffer, std::free);
    std::size_t filled = 0;
    while (filled < size) {
        const ssize_t got = ::read(fd.get(), buffer + filled, size - filled);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return Failure{std::string("cannot read the file: ") + std::strerror(errno)};
        if (got == 0) break;  // the file shrank while being read: take what is there
        filled += static_cast<std::size_t>(got);
    }
    return FileBytes{std::move(owner), std::string_view(buffer, filled)};
}

}  // namespace dxf

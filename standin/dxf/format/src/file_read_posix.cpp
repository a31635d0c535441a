// Reading a whole regular file (file_read.h) on POSIX systems: mapped, with its size and
// modification time kept to tell later whether another program has written to it; read into
// a copy where the file cannot be mapped.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "file_kind_posix.h"
#include "file_read.h"
#include "mapped_copy_posix.h"
#include "standin/unique_fd.h"

namespace dxf {
namespace {

// How far ahead of parsing the pages are brought in, in one call rather than a fault for
// every few pages.
constexpr std::size_t kAhead = std::size_t{8} << 20;

// The mapping and the open file behind it, which it keeps to ask about.
class MappedFile final : public FileMapping {
  public:
    MappedFile(standin::UniqueFd fd, char* address, std::size_t size, const struct stat& status)
        : fd_(std::move(fd)), address_(address), size_(size), asMapped_(status) {
        parsedUpTo(0);
    }
    ~MappedFile() { munmap(address_, size_); }
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    bool unchanged() const override {
        // Not the change time: it moves also when the file loses its name, as it does when
        // a save replaces it, which leaves its content alone.
        struct stat now;
        return fstat(fd_.get(), &now) == 0 && now.st_size == asMapped_.st_size &&
               now.st_mtim.tv_sec == asMapped_.st_mtim.tv_sec &&
               now.st_mtim.tv_nsec == asMapped_.st_mtim.tv_nsec;
    }

    void parsedUpTo(std::size_t offset) override {
        // Both are hints: where the system refuses them, pages come and stay as they are used.
        const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
        if (const std::size_t behind = offset / page * page; behind > released_) {
            madvise(address_ + released_, behind - released_, MADV_DONTNEED);
            released_ = behind;
        }
#ifdef MADV_POPULATE_READ
        if (const std::size_t ahead = std::min(size_, offset + kAhead); ahead > populated_) {
            const std::size_t from = std::max(populated_, released_) / page * page;
            madvise(address_ + from, ahead - from, MADV_POPULATE_READ);
            populated_ = ahead;
        }
#endif
    }

    void released(std::size_t begin, std::size_t end) const override {
        // Whole pages inside the range only: the pages at its ends may hold bytes still wanted.
        const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
        const std::size_t first = (begin + page - 1) / page * page;
        const std::size_t last = std::min(end, size_) / page * page;
        if (last > first) madvise(address_ + first, last - first, MADV_DONTNEED);
    }

    std::size_t copyInto(int to, std::size_t offset, std::size_t length) const {
        auto from = static_cast<off_t>(offset);
        std::size_t copied = 0;
        while (copied < length) {
            const ssize_t n = copy_file_range(fd_.get(), &from, to, nullptr, length - copied, 0);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            copied += static_cast<std::size_t>(n);
        }
        return copied;
    }

  private:
    standin::UniqueFd fd_;
    char* address_;
    std::size_t size_;
    struct stat asMapped_;
    std::size_t released_ = 0;   // pages before it were let go
    std::size_t populated_ = 0;  // pages before it were brought in
};

// The file's bytes read into a buffer of their own, for a file that cannot be mapped (some
// network and user-space filesystems cannot). A file that shrinks meanwhile gives what was
// there.
standin::Result<FileBytes> copyOf(int fd, std::size_t size) {
    char* buffer = static_cast<char*>(std::malloc(size));
    if (buffer == nullptr) {
        return standin::Failure{"cannot read the file: it does not fit in memory"};
    }
    std::shared_ptr<const void> owner(buffer, std::free);
    std::size_t filled = 0;
    while (filled < size) {
        const ssize_t got = ::read(fd, buffer + filled, size - filled);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            return standin::Failure{std::string("cannot read the file: ") + std::strerror(errno)};
        }
        if (got == 0) break;
        filled += static_cast<std::size_t>(got);
    }
    return FileBytes{std::move(owner), std::string_view(buffer, filled), nullptr};
}

}  // namespace

std::size_t copyMappedBytes(const FileMapping& mapping, int to, std::size_t offset,
                            std::size_t length) {
    // readRegularFile makes every mapping there is on this system.
    return static_cast<const MappedFile&>(mapping).copyInto(to, offset, length);
}

standin::Result<FileBytes> readRegularFile(const std::filesystem::path& path) {
    using standin::Failure;
    // Non-blocking, so that a FIFO is refused below instead of waiting for a writer.
    standin::UniqueFd fd(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!fd) return Failure{std::string("cannot open the file: ") + std::strerror(errno)};
    struct stat status;
    if (fstat(fd.get(), &status) != 0) {
        return Failure{std::string("cannot read the file: ") + std::strerror(errno)};
    }
    if (!S_ISREG(status.st_mode)) {
        return Failure{"cannot read the file: " + notARegularFile(status.st_mode)};
    }
    const auto size = static_cast<std::size_t>(status.st_size);
    // An empty file has nothing to map (and files of the system's own, under /proc, say they
    // are empty).
    if (size == 0) return FileBytes{std::make_shared<char>(), std::string_view(), nullptr};
    void* mapped = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd.get(), 0);
    if (mapped == MAP_FAILED) return copyOf(fd.get(), size);
    auto file =
        std::make_shared<MappedFile>(std::move(fd), static_cast<char*>(mapped), size, status);
    return FileBytes{file, std::string_view(static_cast<const char*>(mapped), size), file.get()};
}

}  // namespace dxf

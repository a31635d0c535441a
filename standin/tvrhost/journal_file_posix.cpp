// The journal's files on POSIX systems (journal_file.h): held with flock, which the system lets
// go of when the process ends however it ends; written with write and fdatasync.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "journal_file.h"
#include "standin/unique_fd.h"

namespace tvrhost {

namespace fs = std::filesystem;

namespace {

standin::Failure failed(const std::string& what) { return {what + ": " + std::strerror(errno)}; }

// A new entry of a folder is on disk only once the folder is; some filesystems cannot sync one.
bool syncFolder(const fs::path& folder) {
    const standin::UniqueFd fd(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return fd.get() >= 0 && (fsync(fd.get()) == 0 || errno == EINVAL);
}

}  // namespace

struct JournalFile::Handle {
    fs::path path;
    standin::UniqueFd fd;
};

standin::Result<fs::path> stateFolder() {
    const char* state = std::getenv("XDG_STATE_HOME");
    // The XDG rules ignore a relative path.
    if (state != nullptr && state[0] == '/') return fs::path(state) / "tvrhost";
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] != '/') {
        return standin::Failure{"neither XDG_STATE_HOME nor HOME names a folder"};
    }
    return fs::path(home) / ".local" / "state" / "tvrhost";
}

std::string journalKey(const fs::path& drawing) {
    std::error_code error;
    const fs::path full = fs::weakly_canonical(fs::absolute(drawing, error), error);
    return (error ? fs::absolute(drawing, error) : full).string();
}

standin::Result<void> makeFolder(const fs::path& folder) {
    struct stat status;
    if (stat(folder.c_str(), &status) == 0) {
        if (S_ISDIR(status.st_mode)) return {};
        errno = ENOTDIR;
        return failed("cannot make the folder " + folder.string());
    }
    if (folder.has_parent_path() && folder.parent_path() != folder) {
        standin::Result<void> parent = makeFolder(folder.parent_path());
        if (!parent) return parent;
    }
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        return failed("cannot make the folder " + folder.string());
    }
    if (!syncFolder(folder.parent_path())) return failed("cannot write " + folder.string());
    return {};
}

JournalFile::Opened JournalFile::open(const fs::path& path, bool create) {
    // Another process may remove the file between our open and our lock (its clean end): the
    // file then held is no longer the one at the path, and the open is made again.
    for (int attempt = 0; attempt < 10; ++attempt) {
        const int flags = O_RDWR | O_CLOEXEC | (create ? O_CREAT : 0);
        standin::UniqueFd fd(::open(path.c_str(), flags, 0600));
        if (fd.get() < 0) {
            if (errno == ENOENT && !create) return {Status::Missing, nullptr, ""};
            return {Status::Failed, nullptr, failed("cannot open " + path.string()).message};
        }
        if (flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
            if (errno == EWOULDBLOCK) return {Status::InUse, nullptr, ""};
            return {Status::Failed, nullptr, failed("cannot lock " + path.string()).message};
        }
        struct stat held, named;
        if (fstat(fd.get(), &held) != 0) {
            return {Status::Failed, nullptr, failed("cannot look at " + path.string()).message};
        }
        if (stat(path.c_str(), &named) != 0 || named.st_ino != held.st_ino ||
            named.st_dev != held.st_dev) {
            if (!create) return {Status::Missing, nullptr, ""};
            continue;
        }
        if (create && !syncFolder(path.parent_path())) {
            return {Status::Failed, nullptr,
                    failed("cannot write " + path.parent_path().string()).message};
        }
        auto handle = std::make_unique<Handle>(Handle{path, std::move(fd)});
        return {Status::Opened, std::unique_ptr<JournalFile>(new JournalFile(std::move(handle))),
                ""};
    }
    return {Status::Failed, nullptr, "cannot open " + path.string() + ": it keeps changing"};
}

JournalFile::JournalFile(std::unique_ptr<Handle> handle) : handle_(std::move(handle)) {}
JournalFile::JournalFile(JournalFile&&) noexcept = default;
JournalFile& JournalFile::operator=(JournalFile&&) noexcept = default;
JournalFile::~JournalFile() = default;

standin::Result<std::string> JournalFile::readAll(std::size_t maxBytes) {
    struct stat status;
    if (fstat(handle_->fd.get(), &status) != 0) return failed("cannot read the journal");
    if (static_cast<std::uint64_t>(status.st_size) > maxBytes) {
        return standin::Failure{"the journal is larger than " + std::to_string(maxBytes) +
                                " bytes"};
    }
    std::string bytes(static_cast<std::size_t>(status.st_size), '\0');
    std::size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n = pread(handle_->fd.get(), bytes.data() + got, bytes.size() - got,
                                static_cast<off_t>(got));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return failed("cannot read the journal");
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    bytes.resize(got);
    return bytes;
}

standin::Result<void> JournalFile::truncate(std::size_t size) {
    if (ftruncate(handle_->fd.get(), static_cast<off_t>(size)) != 0 ||
        fsync(handle_->fd.get()) != 0) {
        return failed("cannot write the journal");
    }
    return {};
}

standin::Result<void> JournalFile::append(std::string_view bytes) {
    const int fd = handle_->fd.get();
    const off_t end = lseek(fd, 0, SEEK_END);
    if (end < 0) return failed("cannot write the journal");
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A record written in part would end the journal when read: it is taken back.
            const int error = n == 0 ? ENOSPC : errno;
            [[maybe_unused]] const int cut = ftruncate(fd, end);  // nothing more to do if not
            errno = error;
            return failed("cannot write the journal");
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    if (fdatasync(fd) != 0) return failed("cannot write the journal");
    return {};
}

void JournalFile::remove() {
    // Removed while still held, so that no other tvrhost can take it up in between.
    unlink(handle_->path.c_str());
    handle_->fd = standin::UniqueFd();
}

}  // namespace tvrhost

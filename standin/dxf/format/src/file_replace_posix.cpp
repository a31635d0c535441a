// Regular files only, replaced whole: file_replace.h on POSIX systems, with Linux's unnamed
// temporary files (O_TMPFILE) where the filesystem has them.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <random>

#include "dxf/file_replace.h"
#include "file_kind_posix.h"
#include "mapped_copy_posix.h"
#include "standin/unique_fd.h"

namespace dxf {
namespace {

// Symbolic links followed before a chain counts as a loop, as the system counts (ELOOP).
constexpr int kMaxLinks = 40;
// Temporary names tried before giving up when each is taken.
constexpr int kNameAttempts = 100;

standin::Failure failed(const char* what) {
    return {std::string(what) + ": " + std::strerror(errno)};
}

// SIGINT and SIGTERM held back while it lives, then let through.
class SignalsHeld {
  public:
    SignalsHeld() {
        sigset_t held;
        sigemptyset(&held);
        sigaddset(&held, SIGINT);
        sigaddset(&held, SIGTERM);
        pthread_sigmask(SIG_BLOCK, &held, &previous_);
    }
    ~SignalsHeld() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

  private:
    sigset_t previous_;
};

// A named temporary in a folder, removed when it goes unless it was renamed.
class NamedTemporary {
  public:
    explicit NamedTemporary(int folder) : folder_(folder) {}
    ~NamedTemporary() {
        if (!name_.empty()) unlinkat(folder_, name_.c_str(), 0);
    }
    NamedTemporary(const NamedTemporary&) = delete;
    NamedTemporary& operator=(const NamedTemporary&) = delete;
    const std::string& name() const { return name_; }
    void set(std::string name) { name_ = std::move(name); }
    void kept() { name_.clear(); }

  private:
    int folder_;
    std::string name_;
};

// What a path names at the end of its symbolic links.
struct Target {
    std::filesystem::path path;
    bool exists = false;
    mode_t mode = 0;
};

// Whether the user may not write the file, as an editor decides before saving over it (the
// rename that replaces it needs only the folder's permission). Root may write any file, but an
// editor refuses a file without a single write bit to root too.
bool readOnly(const std::filesystem::path& path, mode_t mode) {
    if (geteuid() == 0) return (mode & 0222) == 0;
    return faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0 &&
           (errno == EACCES || errno == EPERM || errno == EROFS);
}

standin::Result<Target> resolve(const std::filesystem::path& path) {
    std::filesystem::path current = path;
    for (int links = 0;; ++links) {
        struct stat status;
        if (lstat(current.c_str(), &status) != 0) {
            if (errno != ENOENT) return failed("cannot look at it");
            return Target{current, false, 0};
        }
        if (!S_ISLNK(status.st_mode)) {
            if (!S_ISREG(status.st_mode)) {
                return standin::Failure{notARegularFile(status.st_mode) +
                                        "; only a regular file is replaced"};
            }
            if (readOnly(current, status.st_mode)) return standin::Failure{"it is read-only"};
            return Target{current, true, status.st_mode & 07777};
        }
        if (links == kMaxLinks) return standin::Failure{"its symbolic links form a loop"};
        std::string link(PATH_MAX, '\0');
        const ssize_t length = readlink(current.c_str(), link.data(), link.size());
        if (length < 0) return failed("cannot read its symbolic link");
        link.resize(static_cast<std::size_t>(length));
        // A relative link is relative to its own folder; an absolute one replaces the path.
        current = current.parent_path() / link;
    }
}

// A temporary name beside `name` that fits in nameMax bytes: a dot, the name (cut when
// needed) and a random tail.
std::string temporaryName(const std::string& name, long nameMax, std::mt19937_64& random) {
    static constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::string tail = ".";
    for (int i = 0; i < 8; ++i) tail += kAlphabet[random() % (sizeof kAlphabet - 1)];
    const std::size_t limit = nameMax > 0 ? static_cast<std::size_t>(nameMax) : NAME_MAX;
    const std::size_t room = limit > tail.size() + 1 ? limit - tail.size() - 1 : 0;
    return "." + name.substr(0, room) + tail;
}

// Copies the whole of one open file into another.
bool copyAll(int from, int to) {
    char buffer[1 << 16];
    for (;;) {
        const ssize_t got = ::read(from, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return false;
        if (got == 0) return true;
        for (ssize_t done = 0; done < got;) {
            const ssize_t written =
                ::write(to, buffer + done, static_cast<std::size_t>(got - done));
            if (written < 0 && errno == EINTR) continue;
            if (written <= 0) return false;
            done += written;
        }
    }
}

// Whether linkat failed because the filesystem has no hard links (FAT, some network ones).
bool noHardLinks(int error) {
    return error == EPERM || error == EOPNOTSUPP || error == EMLINK || error == EXDEV;
}

// Makes FILE.bak in the folder the file `name` as it is now, whole: a second name for the same
// file (which the rename that then replaces `name` leaves as the only one), or where the
// filesystem has no hard links a copy, synced. Either takes the .bak's place in one rename, so
// the .bak is always a complete copy: the one before, or this.
standin::Result<void> keepBackup(int folder, const std::string& name, mode_t mode, long nameMax,
                                 std::mt19937_64& random) {
    const std::string backup = name + kBackupSuffix;
    const std::size_t limit = nameMax > 0 ? static_cast<std::size_t>(nameMax) : NAME_MAX;
    if (backup.size() > limit) {
        return standin::Failure{"cannot keep its backup: " + backup + " is too long a name"};
    }
    struct stat existing;
    if (fstatat(folder, backup.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0 &&
        !S_ISREG(existing.st_mode)) {
        const std::string why = S_ISLNK(existing.st_mode) ? std::string("it is a symbolic link")
                                                          : notARegularFile(existing.st_mode);
        return standin::Failure{"cannot keep its backup " + backup + ": " + why};
    }
    NamedTemporary temporary(folder);
    bool linked = true;
    for (int attempt = 0; linked && temporary.name().empty(); ++attempt) {
        const std::string candidate = temporaryName(backup, nameMax, random);
        if (linkat(folder, name.c_str(), folder, candidate.c_str(), 0) == 0) {
            temporary.set(candidate);
        } else if (noHardLinks(errno)) {
            linked = false;
        } else if (errno != EEXIST || attempt == kNameAttempts) {
            return failed("cannot keep its backup");
        }
    }
    if (!linked) {
        const standin::UniqueFd from(openat(folder, name.c_str(), O_RDONLY | O_CLOEXEC));
        if (from.get() < 0) return failed("cannot keep its backup");
        standin::UniqueFd to;
        for (int attempt = 0; to.get() < 0; ++attempt) {
            const std::string candidate = temporaryName(backup, nameMax, random);
            to = standin::UniqueFd(
                openat(folder, candidate.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, mode));
            if (to.get() >= 0) {
                temporary.set(candidate);
            } else if (errno != EEXIST || attempt == kNameAttempts) {
                return failed("cannot keep its backup");
            }
        }
        if (!copyAll(from.get(), to.get()) || fsync(to.get()) != 0) {
            return failed("cannot keep its backup");
        }
    }
    if (renameat(folder, temporary.name().c_str(), folder, backup.c_str()) != 0) {
        return failed("cannot keep its backup");
    }
    temporary.kept();
    return {};
}

bool writeAll(int fd, std::span<const std::string_view> pieces, MappedSource source) {
    const auto base = reinterpret_cast<std::uintptr_t>(source.bytes.data());
    for (std::string_view piece : pieces) {
        const auto at = reinterpret_cast<std::uintptr_t>(piece.data());
        if (source.mapping != nullptr && at >= base && at - base < source.bytes.size() &&
            piece.size() <= source.bytes.size() - (at - base)) {
            piece.remove_prefix(copyMappedBytes(*source.mapping, fd, at - base, piece.size()));
        }
        while (!piece.empty()) {
            const ssize_t written = ::write(fd, piece.data(), piece.size());
            if (written < 0 && errno == EINTR) continue;
            if (written <= 0) return false;
            piece.remove_prefix(static_cast<std::size_t>(written));
        }
    }
    return true;
}

// An unnamed temporary file gets its name through /proc (linking the descriptor itself needs
// a privilege), so without /proc, as in a bare chroot, temporaries are named from the start.
bool canNameUnnamedFiles() { return access("/proc/self/fd", X_OK) == 0; }

// Gives an unnamed temporary file a name in the folder.
bool linkUnnamed(int file, int folder, const std::string& name) {
    const std::string self = "/proc/self/fd/" + std::to_string(file);
    return linkat(AT_FDCWD, self.c_str(), folder, name.c_str(), AT_SYMLINK_FOLLOW) == 0;
}

}  // namespace

std::string notARegularFile(unsigned mode) {
    if (S_ISDIR(mode)) return "it is a folder";
    if (S_ISFIFO(mode)) return "it is a FIFO (named pipe), not a regular file";
    if (S_ISSOCK(mode)) return "it is a socket, not a regular file";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "it is a device, not a regular file";
    return "it is not a regular file";
}

standin::Result<void> replaceFile(const std::filesystem::path& path,
                                  std::span<const std::string_view> pieces, MappedSource source,
                                  bool backup) {
    standin::Result<Target> resolved = resolve(path);
    if (!resolved) return standin::Failure{resolved.error()};
    const Target& target = *resolved;
    const std::filesystem::path folderPath =
        target.path.has_parent_path() ? target.path.parent_path() : std::filesystem::path(".");
    const std::string name = target.path.filename().string();

    const SignalsHeld held;
    const standin::UniqueFd folder(open(folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() < 0) return failed("cannot create a temporary file beside it");
    const long nameMax = fpathconf(folder.get(), _PC_NAME_MAX);
    std::mt19937_64 random(std::random_device{}());
    constexpr mode_t kNewMode = 0666;  // less the umask, which the system applies

    NamedTemporary temporary(folder.get());
    standin::UniqueFd file;
    if (canNameUnnamedFiles()) {
        file = standin::UniqueFd(
            openat(folder.get(), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, kNewMode));
        if (file.get() < 0 && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
            return failed("cannot create a temporary file beside it");
        }
    }
    if (file.get() < 0) {
        // No unnamed files here: a named one, removed on failure.
        for (int attempt = 0; file.get() < 0; ++attempt) {
            const std::string candidate = temporaryName(name, nameMax, random);
            file = standin::UniqueFd(openat(folder.get(), candidate.c_str(),
                                            O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, kNewMode));
            if (file.get() >= 0) {
                temporary.set(candidate);
            } else if (errno != EEXIST || attempt == kNameAttempts) {
                return failed("cannot create a temporary file beside it");
            }
        }
    }
    if (!writeAll(file.get(), pieces, source)) return failed("cannot write the temporary file");
    if (target.exists && fchmod(file.get(), target.mode) != 0) {
        return failed("cannot set the temporary file's permissions");
    }
    if (fsync(file.get()) != 0) return failed("cannot write the temporary file");

    bool linkedAsTarget = false;
    if (temporary.name().empty()) {
        // A new file takes its name at once; an existing one is replaced by a rename.
        if (!target.exists) {
            linkedAsTarget = linkUnnamed(file.get(), folder.get(), name);
            if (!linkedAsTarget && errno != EEXIST) return failed("cannot create the file");
        }
        for (int attempt = 0; !linkedAsTarget && temporary.name().empty(); ++attempt) {
            const std::string candidate = temporaryName(name, nameMax, random);
            if (linkUnnamed(file.get(), folder.get(), candidate)) {
                temporary.set(candidate);
            } else if (errno != EEXIST || attempt == kNameAttempts) {
                return failed("cannot name the temporary file");
            }
        }
    }
    if (!linkedAsTarget) {
        if (backup && target.exists) {
            standin::Result<void> kept =
                keepBackup(folder.get(), name, target.mode, nameMax, random);
            if (!kept) return kept;
        }
        if (renameat(folder.get(), temporary.name().c_str(), folder.get(), name.c_str()) != 0) {
            return failed("cannot replace the file");
        }
        temporary.kept();
    }
    // The new name is on disk only once the folder is; some filesystems cannot sync folders.
    if (fsync(folder.get()) != 0 && errno != EINVAL) return failed("cannot write its folder");
    return {};
}

}  // namespace dxf

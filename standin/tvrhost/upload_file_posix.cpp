/*
 * Streams bytes into a randomly named file and gives it its final name only once the data is
 * flushed and the descriptor closed. The order is fixed: create() opens the file, write() appends
 * to it as often as needed, keep() ends it. They share one Impl, whose non-empty temporary path
 * means that a file is still to be removed. Failures come back as text made from errno.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>

#include "standin/path_text.h"
#include "standin/unique_fd.h"
#include "upload_file.h"
#include "upload_name.h"

namespace tvrhost {

namespace fs = std::filesystem;

namespace {

// How many names keep() tries before it gives up: NAME.dxf to "NAME (100).dxf".
constexpr int kNamesTried = 100;

std::string lastError() { return std::strerror(errno); }

// Names `from` as `to` unless something has that name already: false with EEXIST then.
bool renameWithoutReplacing(const fs::path& from, const fs::path& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return true;
    }
    // EEXIST goes straight back to the caller; only EINVAL (the filesystem does not know the flag)
    // and ENOSYS (the kernel lacks the call) lead on to the link.
    if (errno != EINVAL && errno != ENOSYS) return false;
    // A filesystem without RENAME_NOREPLACE: a hard link fails on an existing name as well.
    if (::link(from.c_str(), to.c_str()) != 0) return false;
    ::unlink(from.c_str());
    return true;
}

}  // namespace

struct UploadFile::Impl {
    fs::path folder;
    fs::path temporary;
    standin::UniqueFd fd;

    // Runs before fd closes the file, which POSIX allows: an open file can be unlinked.
    ~Impl() {
        if (!temporary.empty()) ::unlink(temporary.c_str());
    }
};

standin::Result<UploadFile> UploadFile::create(const fs::path& folder) {
    auto impl = std::make_unique<Impl>();
    impl->folder = folder;
    std::random_device random;
    for (int attempt = 0; attempt < kNamesTried; ++attempt) {
        char name[48];
        std::snprintf(name, sizeof name, ".tvrhost-upload-%08x%08x.part", random(), random());
        fs::path path = folder / name;
        impl->fd = standin::UniqueFd(
            ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666));
        if (impl->fd) {
            // Set only after the open succeeded, so a name that met EEXIST, and so belongs to
            // another file, is never unlinked.
            impl->temporary = std::move(path);
            return UploadFile(std::move(impl));
        }
        if (errno != EEXIST) break;
    }
    return standin::Failure{"cannot write into " + standin::utf8Of(folder) + ": " + lastError()};
}

UploadFile::UploadFile(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
UploadFile::UploadFile(UploadFile&&) noexcept = default;
// The file this object held until now is removed with its old Impl. The moved-from object has no
// Impl left, so write() and keep() must not be called on it.
UploadFile& UploadFile::operator=(UploadFile&&) noexcept = default;
UploadFile::~UploadFile() = default;

standin::Result<void> UploadFile::write(std::string_view bytes) {
    while (!bytes.empty()) {
        // One call may take fewer bytes than asked: of 65536, 40000 may go first and 25536 on the
        // next turn.
        const ssize_t written = ::write(impl_->fd.get(), bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return standin::Failure{"cannot write the file: " + lastError()};
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return {};
}

standin::Result<fs::path> UploadFile::keep(const std::string& name) {
    if (::fsync(impl_->fd.get()) != 0 || impl_->fd.close() != 0) {
        return standin::Failure{"cannot write the file: " + lastError()};
    }
    for (int n = 1; n <= kNamesTried; ++n) {
        fs::path target = impl_->folder / standin::pathFromUtf8(numberedName(name, n));
        if (renameWithoutReplacing(impl_->temporary, target)) {
            impl_->temporary.clear();
            return target;
        }
        if (errno != EEXIST) {
            return standin::Failure{"cannot name the file " + standin::utf8Of(target) + ": " +
                                    lastError()};
        }
    }
    return standin::Failure{"the names " + name + " to " + numberedName(name, kNamesTried) +
                            " are all taken"};
}

}  // namespace tvrhost

// UniqueFd: the one owner of an open file descriptor, which it closes when it goes out of
// scope, so that every early return of a reader or writer closes it. Move-only: two owners
// would close one descriptor twice, the second time perhaps someone else's.
#pragma once

#include <unistd.h>

#include <utility>

namespace standin {

class UniqueFd {
  public:
    UniqueFd() = default;
    // Takes over fd; a negative fd (a failed open) holds nothing.
    explicit UniqueFd(int fd) noexcept : fd_(fd < 0 ? -1 : fd) {}
    ~UniqueFd() { close(); }
    UniqueFd(UniqueFd&& other) noexcept : fd_(other.release()) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept {
        if (this != &other) {
            close();
            fd_ = other.release();
        }
        return *this;
    }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;

    int get() const noexcept { return fd_; }
    explicit operator bool() const noexcept { return fd_ >= 0; }
    // Gives the descriptor up without closing it.
    int release() noexcept { return std::exchange(fd_, -1); }
    // Closes now and holds nothing after, whatever the outcome: 0, or -1 with errno set.
    // Writers check it, since a write may fail only when the file is closed.
    int close() noexcept { return fd_ < 0 ? 0 : ::close(release()); }

  private:
    int fd_ = -1;
};

}  // namespace standin

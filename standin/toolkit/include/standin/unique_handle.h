// UniqueHandle: the one owner of a Windows kernel handle (a file, a folder), which it closes when
// it goes out of scope, as UniqueFd does for a POSIX file descriptor. Windows only. Move-only:
// two owners would close one handle twice.
#pragma once

#include <windows.h>

#include <utility>

namespace standin {

class UniqueHandle {
  public:
    UniqueHandle() = default;
    // Takes `handle`; INVALID_HANDLE_VALUE (what CreateFileW gives on failure) owns nothing.
    explicit UniqueHandle(HANDLE handle) noexcept
        : handle_(handle == INVALID_HANDLE_VALUE ? nullptr : handle) {}
    ~UniqueHandle() { close(); }
    UniqueHandle(UniqueHandle&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
    UniqueHandle& operator=(UniqueHandle&& other) noexcept {
        if (this != &other) {
            close();
            handle_ = std::exchange(other.handle_, nullptr);
        }
        return *this;
    }
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;

    HANDLE get() const { return handle_; }
    explicit operator bool() const { return handle_ != nullptr; }

  private:
    void close() {
        if (handle_ != nullptr) CloseHandle(handle_);
        handle_ = nullptr;
    }

    HANDLE handle_ = nullptr;
};

}  // namespace standin

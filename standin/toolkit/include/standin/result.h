// Result<T>: what a stand-in operation that can fail gives back, its value or the message
// saying why there is none; Result<void> is success or a message. It is the one shape in which
// the stand-in reports failures to its callers: a drawing that cannot be read or saved, a module
// that cannot be loaded, a script line or a command line that means nothing, a page that cannot
// be served. Its names follow C++23's std::expected (has_value, value, error, and Failure for
// std::unexpected), so that it can give way to it.
//
// A failure's message is written for the user; callers add where it happened (a file, a line)
// and print it. Reading the value of a failure is a programming error (asserted).
#pragma once

#include <cassert>
#include <optional>
#include <string>
#include <utility>

namespace standin {

// The message of a failed Result.
struct Failure {
    std::string message;
};

template <class T>
class [[nodiscard]] Result {
  public:
    Result(T value) : value_(std::move(value)) {}
    Result(Failure failure) : error_(std::move(failure.message)) {}

    bool has_value() const { return value_.has_value(); }
    explicit operator bool() const { return has_value(); }

    T& value() & {
        assert(value_);
        return *value_;
    }
    const T& value() const& {
        assert(value_);
        return *value_;
    }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }

    // Empty on success.
    const std::string& error() const { return error_; }

  private:
    std::optional<T> value_;
    std::string error_;
};

template <>
class [[nodiscard]] Result<void> {
  public:
    Result() = default;
    Result(Failure failure) : failed_(true), error_(std::move(failure.message)) {}

    bool has_value() const { return !failed_; }
    explicit operator bool() const { return has_value(); }

    // Empty on success.
    const std::string& error() const { return error_; }

  private:
    bool failed_ = false;
    std::string error_;
};

}  // namespace standin

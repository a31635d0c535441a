// SHA-256, from the system's own well-kept implementation: OpenSSL's libcrypto on POSIX systems
// (sha256_posix.cpp), the Windows CNG API (BCrypt) on Windows (sha256_win32.cpp). Both use the
// processor's SHA instructions where it has them, so a drawing of hundreds of megabytes is hashed
// in a fraction of a second.
//
// Used where the host must tell that bytes are the very ones it saw before: the drawing its
// journal belongs to, and each record of the journal.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace standin {

using Sha256Digest = std::array<std::uint8_t, 32>;

// Hashes bytes given in pieces. Move-only: it owns the system's hashing state.
class Sha256 {
  public:
    Sha256();
    ~Sha256();
    Sha256(Sha256&&) noexcept;
    Sha256& operator=(Sha256&&) noexcept;
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    void update(std::string_view bytes);
    // The digest of everything given; the object is spent.
    Sha256Digest finish();

  private:
    struct State;
    std::unique_ptr<State> state_;
};

Sha256Digest sha256(std::string_view bytes);
// The digest as 64 lower-case hexadecimal digits.
std::string hexOf(const Sha256Digest& digest);

}  // namespace standin

// SHA-256 through OpenSSL's EVP interface (libcrypto, Debian's libssl-dev).
#include <openssl/evp.h>

#include <new>

#include "standin/sha256.h"

namespace standin {

// Owns the OpenSSL context, so it is freed even when the constructor throws after creating it.
struct Sha256::State {
    struct Free {
        void operator()(EVP_MD_CTX* md) const { EVP_MD_CTX_free(md); }
    };
    std::unique_ptr<EVP_MD_CTX, Free> context{EVP_MD_CTX_new()};
};

Sha256::Sha256() : state_(std::make_unique<State>()) {
    // Either fails only when memory runs out.
    if (!state_->context || EVP_DigestInit_ex(state_->context.get(), EVP_sha256(), nullptr) != 1) {
        throw std::bad_alloc();
    }
}

// Defaulted here and not where State is only declared: unique_ptr needs the complete type to
// delete it.
Sha256::~Sha256() = default;
Sha256::Sha256(Sha256&&) noexcept = default;
Sha256& Sha256::operator=(Sha256&&) noexcept = default;

void Sha256::update(std::string_view bytes) {
    EVP_DigestUpdate(state_->context.get(), bytes.data(), bytes.size());
}

// Ends the context: neither update() nor a second finish() may follow.
Sha256Digest Sha256::finish() {
    Sha256Digest digest{};
    EVP_DigestFinal_ex(state_->context.get(), digest.data(), nullptr);
    return digest;
}

}  // namespace standin

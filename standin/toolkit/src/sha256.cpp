/*
 * Hashes bytes held in one piece, and spells a digest in lower-case hex, high half first: 0xA5
 * gives "a5".
 */
#include "standin/sha256.h"

namespace standin {

Sha256Digest sha256(std::string_view bytes) {
    Sha256 hash;
    hash.update(bytes);
    return hash.finish();
}

std::string hexOf(const Sha256Digest& digest) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    for (std::uint8_t byte : digest) {
        text += kDigits[byte >> 4];
        text += kDigits[byte & 0xF];
    }
    return text;
}

}  // namespace standin

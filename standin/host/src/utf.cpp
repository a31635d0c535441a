/*
 * Converts between UTF-8 and UTF-16 without ever failing: malformed input becomes U+FFFD and
 * conversion goes on after it. Each direction decodes one code point at a time and passes it to
 * the append function of the other encoding. Those functions do not check their argument, so the
 * decoders must first rule out surrogates and values above 0x10FFFF.
 */
#include "standin/utf.h"

namespace standin {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool isHigh(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool isLow(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

}  // namespace

void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        // The lead byte's high bits give the sequence length and each later byte carries six bits:
        // U+00E9 becomes C3 A9.
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

void appendUtf16(std::u16string& out, char32_t c) {
    if (c < 0x10000) {
        out += static_cast<char16_t>(c);
    } else {
        // The remaining 20 bits split into two halves of ten: U+1F600 leaves 0xF600, which gives
        // D83D and DE00.
        c -= 0x10000;
        out += static_cast<char16_t>(0xD800 + (c >> 10));
        out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    }
}

std::string toUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char16_t u = text[i];
        // The bounds test guards the look at the next unit; a high surrogate at the very end
        // counts as unpaired.
        if (isHigh(u) && i + 1 < text.size() && isLow(text[i + 1])) {
            appendUtf8(out, 0x10000 + ((char32_t(u) - 0xD800) << 10) + (text[i + 1] - 0xDC00));
            ++i;
        } else if (isHigh(u) || isLow(u)) {
            appendUtf8(out, kReplacement);
        } else {
            appendUtf8(out, u);
        }
    }
    return out;
}

std::u16string fromUtf8(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        auto byte = static_cast<unsigned char>(text[i]);
        // The number of continuation bytes that must follow; -1 marks a byte that cannot start a
        // sequence, such as a stray continuation byte.
        int extra = byte < 0x80           ? 0
                    : (byte >> 5) == 0x6  ? 1
                    : (byte >> 4) == 0xE  ? 2
                    : (byte >> 3) == 0x1E ? 3
                                          : -1;
        if (extra < 0) {
            appendUtf16(out, kReplacement);
            ++i;
            continue;
        }
        // Keeps the lead byte's payload bits. For E2 82 AC that is 2, then 0x82, then 0x20AC.
        char32_t c = extra == 0 ? byte : byte & (0x3F >> extra);
        std::size_t j = 1;
        for (; j <= std::size_t(extra); ++j) {
            if (i + j >= text.size()) break;
            auto next = static_cast<unsigned char>(text[i + j]);
            if ((next & 0xC0) != 0x80) break;
            c = (c << 6) | (next & 0x3F);
        }
        static constexpr char32_t kMinimum[] = {0, 0x80, 0x800, 0x10000};
        // Refuses truncated sequences, surrogates, values beyond Unicode and overlong forms: C0 80
        // decodes to 0, below the two-byte minimum of 0x80.
        if (j != std::size_t(extra) + 1 || c < kMinimum[extra] || c > 0x10FFFF ||
            (c >= 0xD800 && c <= 0xDFFF)) {
            appendUtf16(out, kReplacement);
            // Skips only the bytes that fitted, so in C3 41 the "A" survives after the
            // replacement.
            i += j;
            continue;
        }
        appendUtf16(out, c);
        i += j;
    }
    return out;
}

}  // namespace standin

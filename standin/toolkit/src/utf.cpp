/*
 * Converts between UTF-8 and UTF-16, putting U+FFFD for whatever is malformed, so that no input
 * makes it fail. toUtf8 joins surrogate pairs and fromUtf8 checks byte sequences; both then hand
 * code points to the two append functions, which check nothing themselves.
 */
#include "standin/utf.h"

namespace standin {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool isHigh(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool isLow(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

}  // namespace

// The caller must pass a code point up to U+10FFFF that is no surrogate. Each byte after the lead
// carries six bits: U+20AC becomes E2 82 AC.
void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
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
        // What is left fits in 20 bits, ten for each half: U+1F600 leaves 0xF600, which gives D83D
        // DE00.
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
        if (isHigh(u) && i + 1 < text.size() && isLow(text[i + 1])) {
            // The reverse of appendUtf16: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600.
            appendUtf8(out, 0x10000 + ((char32_t(u) - 0xD800) << 10) + (text[i + 1] - 0xDC00));
            ++i;
        } else if (isHigh(u) || isLow(u)) {
            // Only this unit is replaced; the one after it is judged by itself.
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
        const auto lead = static_cast<unsigned char>(text[i]);
        if (lead < 0x80) {
            out += static_cast<char16_t>(lead);
            ++i;
            continue;
        }
        // The range of the byte after the lead is narrower for a few leads: that is what rules
        // out overlong forms, surrogates and code points past U+10FFFF byte by byte.
        std::size_t needed = 0;
        char32_t c = 0;
        unsigned char lower = 0x80;
        unsigned char upper = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            needed = 1;
            c = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            needed = 2;
            c = lead & 0x0F;
            if (lead == 0xE0) lower = 0xA0;
            if (lead == 0xED) upper = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            needed = 3;
            c = lead & 0x07;
            if (lead == 0xF0) lower = 0x90;
            if (lead == 0xF4) upper = 0x8F;
        } else {
            // A stray continuation byte, or a lead that begins no valid sequence (C0, C1, F5 and
            // above): one U+FFFD for this byte alone.
            out += static_cast<char16_t>(kReplacement);
            ++i;
            continue;
        }
        std::size_t next = i + 1;
        bool complete = true;
        for (std::size_t k = 0; k < needed; ++k, ++next) {
            // The 0 only stands in past the end of the text; the test of next below rejects it.
            const auto byte = next < text.size() ? static_cast<unsigned char>(text[next]) : 0;
            if (next >= text.size() || byte < lower || byte > upper) {
                complete = false;
                break;
            }
            c = (c << 6) | (byte & 0x3F);
            // The narrower range holds for the first byte after the lead only; later ones may be
            // anything from 80 to BF.
            lower = 0x80;
            upper = 0xBF;
        }
        // A sequence that breaks off becomes one U+FFFD for the bytes read so far; the byte
        // that broke it starts afresh.
        appendUtf16(out, complete ? c : kReplacement);
        // At least one past the lead, so the loop moves on even after a failure: E2 82 41 gives
        // U+FFFD, then "A".
        i = next;
    }
    return out;
}

}  // namespace standin

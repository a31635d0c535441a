/*
 * Replaces the %% codes of a text by the characters they stand for, in one pass. A letter code
 * gives a sign or, for o and u, nothing; three digits give a character by its number; an unknown
 * code stays as written.
 */
#include "standin/drawn_text.h"

#include "standin/text.h"

namespace standin {
namespace {

bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// The character of %%nnn at text[at], or 0 when the three digits name none that is drawn.
char16_t numbered(std::u16string_view text, std::size_t at) {
    if (at + 3 > text.size()) return 0;
    int value = 0;
    for (std::size_t i = at; i < at + 3; ++i) {
        if (!isDigit(text[i])) return 0;
        value = value * 10 + (text[i] - u'0');
    }
    // The gap from 127 to 159 holds control characters, which have no shape to draw.
    const bool drawn = (value >= 32 && value <= 126) || (value >= 160 && value <= 255);
    return drawn ? static_cast<char16_t>(value) : 0;
}

}  // namespace

std::u16string drawnText(std::u16string_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A %% at the very end has no code after it and is copied as it stands.
        if (text[i] != u'%' || i + 2 >= text.size() || text[i + 1] != u'%') {
            out += text[i];
            continue;
        }
        const std::size_t code = i + 2;
        switch (asciiLower(text[code])) {
            case u'c':
                out += u'\u2205';
                break;
            case u'd':
                out += u'\u00B0';
                break;
            case u'p':
                out += u'\u00B1';
                break;
            case u'%':
                out += u'%';
                break;
            case u'o':
            case u'u':
                break;
            default:
                if (const char16_t c = numbered(text, code)) {
                    out += c;
                    // On the last digit, as the loop steps once more: in "%%065" code is 2 and i
                    // becomes 4.
                    i = code + 2;
                } else {
                    out += u"%%";
                    // On the second percent sign, so that the character after it is looked at
                    // afresh: "%%5%%d" keeps "%%5" and still turns "%%d" into a degree sign.
                    i = code - 1;
                }
                continue;
        }
        i = code;
    }
    return out;
}

}  // namespace standin

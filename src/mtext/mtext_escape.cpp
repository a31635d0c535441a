#include "mtext/mtext_escape.h"

#include <cstddef>

namespace tvr {
namespace {

template <class String>
void escapeInPlace(String& text) {
    // One left-to-right pass gives the same result as the three replacement passes: a backslash
    // not yet consumed pairs with a following backslash first, and otherwise with a brace.
    std::size_t out = 0;
    for (std::size_t in = 0; in < text.size(); ++in) {
        char16_t c = text[in];
        if (c == u'\\' && in + 1 < text.size()) {
            if (const char16_t placeholder = escapedPair(text[in + 1])) {
                c = placeholder;
                ++in;
            }
        }
        text[out++] = c;
    }
    text.resize(out);
}

}  // namespace

void unescapeMText(char16_t* units, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) {
        char16_t& c = units[i];
        if (c == kEscapedBackslash) {
            c = u'\\';
        } else if (c == kEscapedLeftBrace) {
            c = u'{';
        } else if (c == kEscapedRightBrace) {
            c = u'}';
        }
    }
}

void escapeMText(Text& text) { escapeInPlace(text); }

void escapeMText(ItemText& text) { escapeInPlace(text); }

void unescapeMText(Text& text) { unescapeMText(text.data(), text.size()); }

void unescapeMText(ItemText& text) { unescapeMText(text.data(), text.size()); }

}  // namespace tvr

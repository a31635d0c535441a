#include "mtext/mtext_escape.h"

namespace tvr {

void escapeMText(Text& text) {
    // One left-to-right pass gives the same result as the three replacement passes: a backslash
    // not yet consumed pairs with a following backslash first, and otherwise with a brace.
    std::size_t out = 0;
    for (std::size_t in = 0; in < text.size(); ++in) {
        char16_t c = text[in];
        if (c == u'\\' && in + 1 < text.size()) {
            char16_t next = text[in + 1];
            if (next == u'\\') {
                c = kEscapedBackslash;
                ++in;
            } else if (next == u'{') {
                c = kEscapedLeftBrace;
                ++in;
            } else if (next == u'}') {
                c = kEscapedRightBrace;
                ++in;
            }
        }
        text[out++] = c;
    }
    text.resize(out);
}

void unescapeMText(Text& text) {
    for (char16_t& c : text) {
        if (c == kEscapedBackslash) {
            c = u'\\';
        } else if (c == kEscapedLeftBrace) {
            c = u'{';
        } else if (c == kEscapedRightBrace) {
            c = u'}';
        }
    }
}

}  // namespace tvr

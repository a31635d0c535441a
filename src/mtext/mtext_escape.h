// The three escape pairs of MTEXT contents and the placeholders that hide them while parsing.
//
//   escape pair    stands for    placeholder
//   \\             \             U+0001
//   \{             {             U+0002
//   \}             }             U+0003
//
// escapeMText replaces the pairs by their placeholders, the backslash pair binding first
// (so \\{ is an escaped backslash before a real brace, and in \\\P the third backslash starts
// a code); after it the text holds no pair, so escaping twice equals escaping once.
// unescapeMText turns every placeholder, also one that stood in the contents from the start,
// into the character it stands for (the display form). Both accept any text and never fail,
// and take the texts of an item tree (ItemText) as well as any other.
#pragma once

#include <cstddef>

#include "mtext/item_text.h"
#include "mtext/text.h"

namespace tvr {

constexpr char16_t kEscapedBackslash = u'\x01';
constexpr char16_t kEscapedLeftBrace = u'\x02';
constexpr char16_t kEscapedRightBrace = u'\x03';

// The placeholder of the escape pair that a backslash followed by `next` makes, or 0 when the
// two are no pair (the backslash then begins a code or stands as it is).
constexpr char16_t escapedPair(char16_t next) {
    return next == u'\\'  ? kEscapedBackslash
           : next == u'{' ? kEscapedLeftBrace
           : next == u'}' ? kEscapedRightBrace
                          : u'\0';
}

void escapeMText(Text& text);
void escapeMText(ItemText& text);
void unescapeMText(Text& text);
void unescapeMText(ItemText& text);
// The same over the `size` units at `units`.
void unescapeMText(char16_t* units, std::size_t size);

}  // namespace tvr

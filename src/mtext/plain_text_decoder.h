// decodePlainText: the display text of MTEXT contents, straight from the contents.
//
// The result is always renderPlainText of the tree that parseMTextItem builds from the same
// contents (a root of kind kGroupItem), but no tree is built: the decoder splits and tokenizes
// with the parser's own steps (mtext_scan.h) and writes what each leaf shows as it finds it.
// For a caller that needs only the text, this saves a node and a text per leaf. Never fails;
// linear in the length of the contents, and the call stack does not grow with the nesting.
#pragma once

#include <string_view>

#include "mtext/text.h"

namespace tvr {

Text decodePlainText(std::u16string_view contents);

}  // namespace tvr

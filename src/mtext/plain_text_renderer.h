// renderPlainText: the display text of an MTextItemArray tree, the texts of its leaves joined
// in order. Literal runs show as they are; \P shows as "\r\n", \~ as a space, a stacked
// fraction \Snum#den; (separator #, ^ or backslash) as its numerator then its denominator;
// every other code shows nothing. A node with children shows only its children, whatever its
// kind. The tree is only read; any depth renders without growing the call stack.
#pragma once

#include <cstdint>
#include <string_view>

#include "mtext/mtext_item.h"
#include "mtext/text.h"

namespace tvr {

Text renderPlainText(const MTextItemArray& item);

// Writes what a node without children of `kind` whose text is `text` (in display form) shows,
// at `out`, and returns the end of what it wrote. No node shows more units than its text holds;
// `out` may be `text` itself for a code, whose display is taken from its front.
char16_t* writeShown(char16_t* out, std::int32_t kind, std::u16string_view text);

}  // namespace tvr

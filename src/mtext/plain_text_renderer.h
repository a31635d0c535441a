// renderPlainText: the display text of an MTextItemArray tree, the texts of its leaves joined
// in order. Literal runs show as they are; \P shows as "\r\n", \~ as a space, a stacked
// fraction \Snum#den; (separator #, ^ or backslash) as its numerator then its denominator;
// every other code shows nothing. A node with children shows only its children, whatever its
// kind. The tree is only read; any depth renders without growing the call stack.
#pragma once

#include "mtext/mtext_item.h"
#include "mtext/text.h"

namespace tvr {

Text renderPlainText(const MTextItemArray& item);

}  // namespace tvr

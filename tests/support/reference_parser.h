// A direct recursive reading of the MTEXT parser's definition, built on the two step
// operations, to check the iterative parser against. Its recursion follows the nesting, so it
// is for contents of moderate depth only.
#pragma once

#include <string_view>

#include "mtext/mtext_item.h"

namespace tvr::test {

// Parses `item` exactly as the definition reads: every node keeps its text.
void parseRecursively(MTextItemArray& item);

// What parseMTextItem keeps of the tree of `contents` on the heap: when it does not keep every
// text, the texts of group nodes that split further are dropped below kMaxTextDepth.
void dropDeepGroupTexts(MTextItemArray& root, std::u16string_view contents);

}  // namespace tvr::test

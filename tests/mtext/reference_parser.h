// A direct recursive reading of the MTEXT parser's definition, built on the two step
// operations, to check the iterative parser against. Its recursion follows the nesting, so it
// is for contents of moderate depth only.
#pragma once

#include "mtext/mtext_item.h"

namespace tvr::test {

// Parses `item` exactly as the definition reads: every node keeps its text.
void parseRecursively(MTextItemArray& item);

// What parseMTextItem keeps of such a tree: texts of group nodes that split further are
// dropped below kMaxTextDepth.
void dropDeepGroupTexts(MTextItemArray& root);

}  // namespace tvr::test

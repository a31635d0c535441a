// Test helpers: the compact notation of MTextItemArray trees and printable texts.
//
// A group is G[child, child, ...] (G[] without children), a literal leaf "T text" and a code
// leaf "C text"; any other kind prints as "?<kind> text". Texts print as UTF-8 with the
// control characters shown as \r, \n or \xNN. Group texts are not shown; sameTree compares them.
#pragma once

#include <string>
#include <string_view>

#include "mtext/mtext_item.h"

namespace tvr::test {

std::string printable(std::u16string_view text);

// The tree in compact notation; walks with an explicit stack, so any depth prints.
std::string treeNotation(const MTextItemArray& item);

// The tree that parseMTextItem builds from `contents` under a kGroupItem root.
std::string parsedTree(std::u16string_view contents);

// Texts, kinds and shape equal at every position; any depth.
bool sameTree(const MTextItemArray& a, const MTextItemArray& b);

}  // namespace tvr::test

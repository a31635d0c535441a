// Text: the module's string type, a sequence of UTF-16 code units as the host stores them.
// Indexes, lengths and counts over a Text are in code units, counted from 0. (The texts of an
// MTEXT item tree hold the same units in the tree's memory: ItemText, in item_text.h.)
#pragma once

#include <string>

namespace tvr {

using Text = std::u16string;

}  // namespace tvr

// Text: the module's string type, a sequence of UTF-16 code units as the host stores them.
// Indexes, lengths and counts over a Text are in code units, counted from 0.
//
// ItemText holds the same units but takes its memory from a resource chosen by its owner: the
// texts of an MTEXT item tree live in the tree's memory (mtext_item.h).
#pragma once

#include <memory_resource>
#include <string>

namespace tvr {

using Text = std::u16string;
using ItemText = std::pmr::u16string;

}  // namespace tvr

// labelDisplayText: the display text of a label's MTEXT contents, as the module reads a label.
//
// One decision per label. Contents up to kTreeReadLimit units, every real label, go through
// their tree (parseMTextItem in an arena of the read, then renderPlainText): the module's model,
// and the faster read of short contents. Longer contents are read without the tree
// (decodeMText), since the tree's tens of bytes for each of its nodes would hold tens of times
// contents that give a node for every unit or two. Both give the same text for any contents.
// Never fails.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string_view>
#include <utility>

#include "mtext/item_arena.h"
#include "mtext/mtext_item.h"
#include "mtext/mtext_parser.h"
#include "mtext/plain_text_renderer.h"
#include "mtext/text.h"

namespace tvr {

// The longest contents, in code units, read through their tree: at this size even contents
// that give a node for every unit keep the tree within a few megabytes.
constexpr std::size_t kTreeReadLimit = std::size_t{16} << 10;

// Contents of `units` code units that `copyContents(out)` copies into `out`, a Text or the
// tree's ItemText (resized to them), once: so that they are copied straight into the memory of
// the read that takes them, and their source can go before the read.
template <class CopyContents>
Text labelDisplayText(std::size_t units, CopyContents copyContents) {
    if (units > kTreeReadLimit) {
        Text contents;
        copyContents(contents);
        return decodeMText(std::move(contents));
    }
    // The tree lives in the arena of this read: the root and every node under it are released,
    // all at once, when the read returns.
    ItemArena arena;
    MTextItemArray root(u"", kGroupItem, &arena);
    copyContents(root.text);
    parseMTextItem(root);
    return renderPlainText(root);
}

inline Text labelDisplayText(std::u16string_view contents) {
    return labelDisplayText(contents.size(), [contents](auto& out) {
        out.resize(contents.size());
        std::copy(contents.begin(), contents.end(), out.begin());
    });
}

}  // namespace tvr

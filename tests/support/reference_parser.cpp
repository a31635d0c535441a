/*
 * Rebuilds an MTEXT item tree by plain recursion and then trims it to what the iterative parser
 * keeps, so that the two trees can be compared. A text that splits into several pieces gets one
 * group child per piece, each parsed in turn; any other text gets one leaf per format token. The
 * trimming runs afterwards on the finished tree.
 */
#include "reference_parser.h"

#include <utility>
#include <vector>

#include "mtext/mtext_escape.h"
#include "mtext/mtext_parser.h"

namespace tvr::test {

void parseRecursively(MTextItemArray& item) {
    escapeMText(item.text);
    item.children.clear();
    std::vector<Text> pieces;
    Text remaining(item.text);
    while (splitBraceGroups(pieces, remaining) == 0) {
    }
    unescapeMText(item.text);
    if (pieces.size() >= 2) {
        for (const Text& piece : pieces) {
            MTextItemArray child(piece, kGroupItem);
            parseRecursively(child);
            item.children.push_back(child);
        }
        return;
    }
    std::vector<Text> tokens;
    std::vector<std::int32_t> kinds;
    // This piece was cut from the escaped text, so each token is unescaped on its own below.
    remaining = pieces.empty() ? Text(item.text) : pieces.front();
    while (peelFormatToken(tokens, kinds, remaining) == 0) {
    }
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        Text text = tokens[i];
        unescapeMText(text);
        item.children.push_back(MTextItemArray(text, kinds[i]));
    }
}

void dropDeepGroupTexts(MTextItemArray& root, std::u16string_view contents) {
    if (keepsEveryGroupText(contents)) return;
    std::vector<std::pair<MTextItemArray*, std::size_t>> pending{{&root, 0}};
    while (!pending.empty()) {
        auto [node, depth] = pending.back();
        pending.pop_back();
        // The first child speaks for its siblings, since the splitting branch makes them all
        // kGroupItem.
        if (depth > kMaxTextDepth && !node->children.empty() &&
            node->children.front().kind == kGroupItem) {
            node->text.clear();
        }
        for (MTextItemArray& child : node->children) pending.emplace_back(&child, depth + 1);
    }
}

}  // namespace tvr::test

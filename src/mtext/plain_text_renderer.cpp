#include "mtext/plain_text_renderer.h"

#include <algorithm>
#include <cstddef>
#include <string_view>

#include "mtext/work_list.h"

namespace tvr {
namespace {

struct Frame {
    const MTextItemArray* node;
    std::size_t next;
};

// \Snum<sep>den; shows as num followed by den; the separator is the first #, ^ or backslash
// after the code letter. Without a separator or a closing semicolon it shows nothing.
void appendStackedFraction(Text& out, std::u16string_view code) {
    const std::size_t sep = code.find_first_of(u"\\#^", 2);
    if (sep == std::u16string_view::npos || code.back() != u';') return;
    out.append(code.substr(2, sep - 2));
    out.append(code.substr(sep + 1, code.size() - sep - 2));
}

void appendLeaf(Text& out, const MTextItemArray& leaf) {
    if (leaf.kind == kTextItem) {
        out.append(leaf.text);
        return;
    }
    if (leaf.kind != kCodeItem || leaf.text.size() < 2) return;
    switch (leaf.text[1]) {
        case u'P':
            out.append(u"\r\n");
            break;
        case u'~':
            out.push_back(u' ');
            break;
        case u'S':
            appendStackedFraction(out, leaf.text);
            break;
        default:
            break;
    }
}

// Appends the leaves under `item` in order, walking the tree with a stack of its own.
void appendSubtree(Text& out, const MTextItemArray& item) {
    // The walk's stack is the call's own: on the call stack for trees up to 64 deep, and on the
    // heap beyond that.
    WorkList<Frame, 64> stack;
    stack.push_back({&item, 0});
    while (!stack.empty()) {
        Frame& top = stack.back();
        if (top.next == top.node->children.size()) {
            stack.pop_back();
            continue;
        }
        const MTextItemArray& child = top.node->children[top.next++];
        if (child.children.empty()) {
            appendLeaf(out, child);
        } else {
            stack.push_back({&child, 0});
        }
    }
}

}  // namespace

Text renderPlainText(const MTextItemArray& item) {
    Text out;
    if (item.children.empty()) {
        appendLeaf(out, item);
        return out;
    }
    // A parsed tree shows no more than its text: one allocation for the result.
    out.reserve(item.text.size());
    // Real labels are one or two levels of nodes under the root, which need no walk.
    const auto isLeaf = [](const MTextItemArray& node) { return node.children.empty(); };
    const auto hasOnlyLeaves = [&](const MTextItemArray& node) {
        return std::all_of(node.children.begin(), node.children.end(), isLeaf);
    };
    if (!std::all_of(item.children.begin(), item.children.end(), hasOnlyLeaves)) {
        appendSubtree(out, item);
        return out;
    }
    for (const MTextItemArray& child : item.children) {
        if (isLeaf(child)) {
            appendLeaf(out, child);
        } else {
            for (const MTextItemArray& leaf : child.children) appendLeaf(out, leaf);
        }
    }
    return out;
}

}  // namespace tvr

#include "mtext/plain_text_renderer.h"

#include <algorithm>
#include <cstddef>
#include <memory_resource>
#include <string_view>
#include <vector>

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
    // The walk's stack is the call's own: on the call stack for trees up to kStackFrames deep,
    // and on the heap beyond that.
    constexpr std::size_t kStackFrames = 64;
    alignas(Frame) std::byte buffer[kStackFrames * sizeof(Frame)];
    std::pmr::monotonic_buffer_resource memory(buffer, sizeof buffer,
                                               std::pmr::new_delete_resource());
    std::pmr::vector<Frame> stack(&memory);
    stack.reserve(kStackFrames);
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
    // Most labels are one row of leaves, which needs no walk.
    const auto isLeaf = [](const MTextItemArray& node) { return node.children.empty(); };
    if (std::all_of(item.children.begin(), item.children.end(), isLeaf)) {
        for (const MTextItemArray& leaf : item.children) appendLeaf(out, leaf);
    } else {
        appendSubtree(out, item);
    }
    return out;
}

}  // namespace tvr

#include "mtext/mtext_item.h"

#include <utility>
#include <vector>

#include "mtext/work_list.h"

namespace tvr {

MTextItemArray::MTextItemArray(const MTextItemArray& other, ItemArena* arena)
    : text(other.text, arena), kind(other.kind), children(arena) {
    copyChildren(other);
}

MTextItemArray::MTextItemArray(MTextItemArray&& other, ItemArena* arena)
    : text(arena), kind(other.kind), children(arena) {
    // Across memories the lists would move element by element, one call level per tree level;
    // the copy walks the tree instead.
    if (arena == other.arena()) {
        text = std::move(other.text);
        children = std::move(other.children);
    } else {
        text = other.text;
        copyChildren(other);
    }
}

void MTextItemArray::copyChildren(const MTextItemArray& other) {
    if (other.children.empty()) return;
    // Each destination gets its full child list before any of its children is filled, so the
    // pointers kept on the stack stay valid. Every list makes its nodes in its own memory.
    std::vector<std::pair<const MTextItemArray*, MTextItemArray*>> pending{{&other, this}};
    while (!pending.empty()) {
        auto [from, to] = pending.back();
        pending.pop_back();
        to->children.resize(from->children.size());
        for (std::size_t i = 0; i < from->children.size(); ++i) {
            const MTextItemArray& source = from->children[i];
            MTextItemArray& copy = to->children[i];
            copy.text = source.text;
            copy.kind = source.kind;
            if (!source.children.empty()) pending.emplace_back(&source, &copy);
        }
    }
}

MTextItemArray& MTextItemArray::operator=(const MTextItemArray& other) {
    if (this != &other) *this = MTextItemArray(other, arena());
    return *this;
}

// NOLINTNEXTLINE(bugprone-exception-escape): across memories a move copies, which may throw.
MTextItemArray& MTextItemArray::operator=(MTextItemArray&& other) {
    if (this == &other) return *this;
    if (arena() != other.arena()) return *this = std::as_const(other);
    // The old subtree may hold `other`, so it is released only after `other` is taken.
    ItemList<MTextItemArray> old = std::move(children);
    text = std::move(other.text);
    kind = other.kind;
    children = std::move(other.children);
    return *this;
}

void MTextItemArray::releaseDeepSubtree() {
    // Emptied bottom up with an explicit stack: a node's children are cleared only when none of
    // them has children left, so every destructor that runs from here on finds no children and
    // returns at once.
    const auto hasChildren = [](const MTextItemArray& node) { return !node.children.empty(); };
    struct Frame {
        MTextItemArray* node;
        std::size_t next;
    };
    WorkList<Frame, 32> stack;
    stack.push_back({this, 0});
    while (!stack.empty()) {
        Frame& top = stack.back();
        if (top.next == top.node->children.size()) {
            top.node->children.clear();
            stack.pop_back();
            continue;
        }
        MTextItemArray& child = top.node->children[top.next++];
        if (hasChildren(child)) stack.push_back({&child, 0});
    }
}

}  // namespace tvr

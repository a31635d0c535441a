#include "mtext/mtext_item.h"

#include <utility>

namespace tvr {

MTextItemArray::MTextItemArray(Text nodeText, std::int32_t nodeKind,
                               std::vector<MTextItemArray> nodeChildren)
    : text(std::move(nodeText)), kind(nodeKind), children(std::move(nodeChildren)) {}

MTextItemArray::MTextItemArray(const MTextItemArray& other) : text(other.text), kind(other.kind) {
    if (other.children.empty()) return;
    // Each destination gets its full child list before any of its children is filled, so the
    // pointers kept on the stack stay valid.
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
    if (this != &other) *this = MTextItemArray(other);
    return *this;
}

MTextItemArray& MTextItemArray::operator=(MTextItemArray&& other) noexcept {
    if (this != &other) {
        // The old subtree may hold `other`, so it is released only after `other` is taken.
        std::vector<MTextItemArray> old = std::move(children);
        text = std::move(other.text);
        kind = other.kind;
        children = std::move(other.children);
    }
    return *this;
}

namespace {

bool hasGrandchildren(const MTextItemArray& node) {
    for (const MTextItemArray& child : node.children) {
        if (!child.children.empty()) return true;
    }
    return false;
}

// Moves each child that is more than a parent of leaves onto `pending`, the last child first,
// so that in a chain the side branches go before the next level and `pending` stays short.
// What stays behind is at most two levels deep, and is released without recursion.
void detachSubtrees(std::vector<MTextItemArray>& children, std::vector<MTextItemArray>& pending) {
    for (auto child = children.rbegin(); child != children.rend(); ++child) {
        if (hasGrandchildren(*child)) pending.push_back(std::move(*child));
    }
}

}  // namespace

MTextItemArray::~MTextItemArray() {
    // std::vector would destroy the subtree recursively, one call level per tree level; instead
    // every deeper subtree is detached from its parent before the parent is destroyed, so that
    // the call depth stays constant.
    std::vector<MTextItemArray> pending;
    detachSubtrees(children, pending);
    while (!pending.empty()) {
        MTextItemArray node = std::move(pending.back());
        pending.pop_back();
        detachSubtrees(node.children, pending);
    }
}

}  // namespace tvr

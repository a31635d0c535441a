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

MTextItemArray::~MTextItemArray() {
    if (children.empty()) return;
    // std::vector would destroy the subtree recursively; flatten it instead, so that every node
    // is destroyed with no children left and the call depth stays constant.
    std::vector<MTextItemArray> pending = std::move(children);
    while (!pending.empty()) {
        MTextItemArray node = std::move(pending.back());
        pending.pop_back();
        for (MTextItemArray& child : node.children) pending.push_back(std::move(child));
        node.children.clear();
    }
}

}  // namespace tvr

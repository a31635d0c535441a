// MTextItemArray: one node of the tree that parseMTextItem builds from MTEXT contents.
//
// A node is a plain value: it owns its children, and through them its whole subtree.
// kGroupItem nodes stand for the root, a brace group or a stretch between groups; kTextItem
// leaves hold a literal run and kCodeItem leaves one format code, both in display form.
// The children of one node are either all groups or all leaves, never a mix.
//
// A node takes its memory from the allocator it was made with, and hands that allocator to
// each child it makes, so that a whole tree can live in one arena (see item_arena.h) and be
// released with it. A node made without one uses the default memory resource, and so does a
// copy made by construction: a copy never depends on the memory of its source.
//
// Copying is deep (source and copy share nothing afterwards); moving within one allocator is
// cheap and leaves the source with no children. Copying and destruction walk the tree with an
// explicit stack, so trees of any depth (contents nested a million groups deep) never exhaust
// the call stack.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory_resource>
#include <string>
#include <string_view>
#include <vector>

#include "mtext/text.h"

namespace tvr {

constexpr std::int32_t kGroupItem = -1;
constexpr std::int32_t kTextItem = 0;
constexpr std::int32_t kCodeItem = 1;

struct MTextItemArray {
    using allocator_type = std::pmr::polymorphic_allocator<>;

    ItemText text;
    // Whoever makes a node sets its kind; kGroupItem only keeps a fresh node well defined.
    std::int32_t kind = kGroupItem;
    std::pmr::vector<MTextItemArray> children;

    MTextItemArray() = default;
    explicit MTextItemArray(const allocator_type& allocator);
    MTextItemArray(std::u16string_view nodeText, std::int32_t nodeKind,
                   const allocator_type& allocator = {})
        : text(nodeText, allocator), kind(nodeKind), children(allocator) {}
    MTextItemArray(std::u16string_view nodeText, std::int32_t nodeKind,
                   std::initializer_list<MTextItemArray> nodeChildren,
                   const allocator_type& allocator = {});
    MTextItemArray(const MTextItemArray& other);
    MTextItemArray(const MTextItemArray& other, const allocator_type& allocator);
    MTextItemArray(MTextItemArray&& other) noexcept = default;
    // Takes the subtree over when `allocator` is the source's; copies it otherwise.
    MTextItemArray(MTextItemArray&& other, const allocator_type& allocator);
    // Both keep this node's allocator, and are safe when `other` lies inside this node's own
    // subtree.
    MTextItemArray& operator=(const MTextItemArray& other);
    MTextItemArray& operator=(MTextItemArray&& other);
    ~MTextItemArray() {
        // std::vector would destroy the subtree recursively, one call level per tree level. That
        // is left to it only for a subtree at most two levels deep (every real label's tree).
        if (hasDeepSubtree()) releaseDeepSubtree();
    }

    allocator_type get_allocator() const { return children.get_allocator(); }

  private:
    bool hasDeepSubtree() const {
        for (const MTextItemArray& child : children) {
            for (const MTextItemArray& grandchild : child.children) {
                if (!grandchild.children.empty()) return true;
            }
        }
        return false;
    }
    void releaseDeepSubtree();

    // Fills this node's empty list of children with copies of `other`'s subtree.
    void copyChildren(const MTextItemArray& other);
};

}  // namespace tvr

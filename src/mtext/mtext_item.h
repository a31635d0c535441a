// MTextItemArray: one node of the tree that parseMTextItem builds from MTEXT contents.
//
// A node is a plain value record: its text, its kind and its children, in that order. It owns
// its children, indexed from 0, and through them its whole subtree. kGroupItem nodes stand for
// the root, a brace group or a stretch between groups; kTextItem leaves hold a literal run and
// kCodeItem leaves one format code, both in display form. The children of one node are either
// all groups or all leaves, never a mix.
//
// A node takes its memory from the arena it was made with (item_arena.h), or from the heap when
// it has none; its text and its list of children keep that memory, and the list makes each
// child in it (item_text.h, item_list.h). So a whole tree made from a root in an arena lives in
// that arena, is never freed node by node, and goes with the arena; its texts may share units
// (as a parsed tree's do), each copying them before its first change. A copy made by
// construction takes the heap: it never depends on the memory of its source, and may outlive
// its arena.
//
// Copying is deep (source and copy share nothing afterwards). Assignment keeps the destination's
// memory; moving within one memory is cheap and leaves the source with no children, and across
// memories copies. Copying and the release of a tree on the heap walk it with an explicit stack,
// so trees of any depth (contents nested a million groups deep) never exhaust the call stack.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "mtext/item_arena.h"
#include "mtext/item_list.h"
#include "mtext/item_text.h"

namespace tvr {

constexpr std::int32_t kGroupItem = -1;
constexpr std::int32_t kTextItem = 0;
constexpr std::int32_t kCodeItem = 1;

struct MTextItemArray {
    ItemText text;
    // Whoever makes a node sets its kind; kGroupItem only keeps a fresh node well defined.
    std::int32_t kind = kGroupItem;
    ItemList<MTextItemArray> children;

    MTextItemArray() = default;
    explicit MTextItemArray(ItemArena* arena) : text(arena), children(arena) {}
    MTextItemArray(std::u16string_view nodeText, std::int32_t nodeKind, ItemArena* arena = nullptr)
        : text(nodeText, arena), kind(nodeKind), children(arena) {}
    MTextItemArray(std::u16string_view nodeText, std::int32_t nodeKind,
                   std::initializer_list<MTextItemArray> nodeChildren, ItemArena* arena = nullptr)
        : text(nodeText, arena), kind(nodeKind), children(nodeChildren, arena) {}
    MTextItemArray(const MTextItemArray& other) : MTextItemArray(other, nullptr) {}
    MTextItemArray(const MTextItemArray& other, ItemArena* arena);
    MTextItemArray(MTextItemArray&& other) noexcept = default;
    // Takes the subtree over when `arena` is the source's; copies it otherwise.
    MTextItemArray(MTextItemArray&& other, ItemArena* arena);
    // Both keep this node's memory, and are safe when `other` lies inside this node's own
    // subtree.
    MTextItemArray& operator=(const MTextItemArray& other);
    // NOLINTNEXTLINE(bugprone-exception-escape): across memories a move copies, which may throw.
    MTextItemArray& operator=(MTextItemArray&& other);
    ~MTextItemArray() {
        // The list would release the subtree recursively, one call level per tree level. That is
        // left to it only for a subtree at most two levels deep (every real label's tree); a
        // tree in an arena has nothing to release.
        if (arena() == nullptr && hasDeepSubtree()) releaseDeepSubtree();
    }

    ItemArena* arena() const { return children.arena(); }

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

// MTextItemArray: one node of the tree that parseMTextItem builds from MTEXT contents.
//
// A node is a plain value: it owns its children, and through them its whole subtree.
// kGroupItem nodes stand for the root, a brace group or a stretch between groups; kTextItem
// leaves hold a literal run and kCodeItem leaves one format code, both in display form.
// The children of one node are either all groups or all leaves, never a mix.
//
// Copying is deep (source and copy share nothing afterwards); moving is cheap and leaves the
// source with no children. Copying and destruction walk the tree with an explicit stack, so
// trees of any depth (contents nested a million groups deep) never exhaust the call stack.
#pragma once

#include <cstdint>
#include <vector>

#include "mtext/text.h"

namespace tvr {

constexpr std::int32_t kGroupItem = -1;
constexpr std::int32_t kTextItem = 0;
constexpr std::int32_t kCodeItem = 1;

struct MTextItemArray {
    Text text;
    // Whoever makes a node sets its kind; kGroupItem only keeps a fresh node well defined.
    std::int32_t kind = kGroupItem;
    std::vector<MTextItemArray> children;

    MTextItemArray() = default;
    MTextItemArray(Text nodeText, std::int32_t nodeKind,
                   std::vector<MTextItemArray> nodeChildren = {});
    MTextItemArray(const MTextItemArray& other);
    MTextItemArray(MTextItemArray&& other) noexcept = default;
    // Safe when `other` lies inside this node's own subtree.
    MTextItemArray& operator=(const MTextItemArray& other);
    MTextItemArray& operator=(MTextItemArray&& other) noexcept;
    ~MTextItemArray();
};

}  // namespace tvr

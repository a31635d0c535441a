/*
 * Checks who owns the memory of an MTextItemArray tree when it is copied, moved, assigned from a
 * part of itself or carried between an ItemArena and the heap. Small trees are written out by
 * sampleTree and compared through their notation, while chain builds very deep ones for the
 * recursion limits. The arena test relies on allIn to see where each node lives and on
 * scribbleOver to expose shared text, and it looks at the copies only after the arena has been
 * destroyed.
 */
#include "mtext/mtext_item.h"

#include <gtest/gtest.h>

#include <optional>
#include <utility>
#include <vector>

#include "mtext/item_arena.h"
#include "mtext/plain_text_renderer.h"
#include "tree_notation.h"

namespace tvr {
namespace {

using test::sameTree;
using test::treeNotation;

// Three children, the first with two children of its own.
MTextItemArray sampleTree() {
    return MTextItemArray(
        u"root", kGroupItem,
        {MTextItemArray(u"g", kGroupItem,
                        {MTextItemArray(u"\\H2;", kCodeItem), MTextItemArray(u"K1", kTextItem)}),
         MTextItemArray(u"+", kTextItem), MTextItemArray(u"200", kTextItem)});
}

// A chain of `depth` groups with a literal at the bottom, built without recursion.
MTextItemArray chain(std::size_t depth) {
    MTextItemArray root(u"", kGroupItem);
    MTextItemArray* node = &root;
    for (std::size_t i = 0; i < depth; ++i) {
        node->children.emplace_back(u"", kGroupItem);
        // The pointer stays valid because the list that holds this node gets no second element;
        // the next round appends to the node's own children instead.
        node = &node->children.back();
    }
    node->children.emplace_back(u"K1+200", kTextItem);
    return root;
}

TEST(MTextItem, CopyIsDeepAndIndependent) {
    const MTextItemArray source = sampleTree();
    const std::string shape = "G[G[C \\H2;, T K1], T +, T 200]";
    ASSERT_EQ(treeNotation(source), shape);

    MTextItemArray copy(source);
    EXPECT_TRUE(sameTree(copy, source));
    copy.children[0].children[1].text = u"K9";
    EXPECT_EQ(source.children[0].children[1].text, u"K1");
    copy.children.clear();
    EXPECT_EQ(treeNotation(source), shape);

    // The target starts with a text and a child of its own, so the assignment has to replace them
    // rather than add to them.
    MTextItemArray assigned(u"old", kTextItem, {MTextItemArray(u"x", kTextItem)});
    assigned = source;
    EXPECT_TRUE(sameTree(assigned, source));
    assigned.children[0].children[0].kind = kTextItem;
    EXPECT_EQ(source.children[0].children[0].kind, kCodeItem);
}

TEST(MTextItem, AppendingCopiesTheChild) {
    MTextItemArray parent(u"", kGroupItem);
    MTextItemArray child = sampleTree();
    parent.children.push_back(child);
    child.children[0].text = u"changed";
    EXPECT_EQ(parent.children[0].children[0].text, u"g");
}

TEST(MTextItem, MoveTakesTheSubtreeWithoutCopying) {
    MTextItemArray source = sampleTree();
    // The address of the child list serves as proof of a move: if it is the same afterwards, the
    // list was handed over and no node was copied.
    const MTextItemArray* firstChild = source.children.data();
    MTextItemArray moved(std::move(source));
    EXPECT_EQ(moved.children.data(), firstChild);
    EXPECT_TRUE(source.children.empty());

    MTextItemArray target(u"old", kGroupItem, {MTextItemArray(u"x", kTextItem)});
    target = std::move(moved);
    EXPECT_EQ(target.children.data(), firstChild);
    EXPECT_EQ(treeNotation(target), "G[G[C \\H2;, T K1], T +, T 200]");
}

TEST(MTextItem, AssigningAPartOfItselfKeepsThatPart) {
    MTextItemArray tree = sampleTree();
    // The source lies inside the list that the assignment replaces. Releasing the old children
    // before the source has been secured would read freed memory.
    tree = tree.children[0];
    EXPECT_EQ(treeNotation(tree), "G[C \\H2;, T K1]");
    EXPECT_EQ(tree.text, u"g");

    MTextItemArray other = sampleTree();
    // The move form has the same hazard: the node being moved from is owned by the tree being
    // overwritten.
    other = std::move(other.children[0]);
    EXPECT_EQ(treeNotation(other), "G[C \\H2;, T K1]");

    MTextItemArray self = sampleTree();
    MTextItemArray& alias = self;
    self = alias;
    EXPECT_EQ(treeNotation(self), "G[G[C \\H2;, T K1], T +, T 200]");
}

// Whether every node, text and list under `root` takes its memory from `arena` (null: the heap).
bool allIn(const MTextItemArray& root, const ItemArena* arena) {
    // An explicit list of pending nodes replaces recursion, so depth costs heap memory and not
    // call stack.
    std::vector<const MTextItemArray*> pending{&root};
    while (!pending.empty()) {
        const MTextItemArray& node = *pending.back();
        pending.pop_back();
        if (node.arena() != arena || node.text.arena() != arena) return false;
        for (const MTextItemArray& child : node.children) pending.push_back(&child);
    }
    return true;
}

// Overwrites every unit of every text under `root`, in place.
void scribbleOver(MTextItemArray& root) {
    std::vector<MTextItemArray*> pending{&root};
    while (!pending.empty()) {
        MTextItemArray& node = *pending.back();
        pending.pop_back();
        for (char16_t& c : node.text) c = u'#';
        for (MTextItemArray& child : node.children) pending.push_back(&child);
    }
}

TEST(MTextItem, TreeOfAnArenaStaysInItAndItsCopiesDoNot) {
    const std::string shape = "G[G[G[C \\H2;, T K1], T +, T 200], T x, G[T y]]";
    std::optional<MTextItemArray> copied;
    MTextItemArray assigned(u"old", kTextItem);
    MTextItemArray movedAcross(u"old", kTextItem);
    {
        // The arena is declared before the trees that use it, so they are destroyed first. The
        // three copies are declared outside the block in order to outlive it.
        ItemArena arena;
        MTextItemArray root(u"root", kGroupItem, &arena);
        root.children.push_back(sampleTree());
        root.children.emplace_back(u"x", kTextItem);
        MTextItemArray heapGroup(u"", kGroupItem, {MTextItemArray(u"y", kTextItem)});
        // A heap tree moved into an arena tree cannot simply hand over its memory; the allIn check
        // below demands that its nodes and texts end up in the arena.
        root.children.push_back(std::move(heapGroup));
        // Enough nodes to leave the arena's own buffer for its heap blocks.
        MTextItemArray& big = root.children.emplace_back(u"", kGroupItem);
        for (int i = 0; i < 200; ++i) big.children.emplace_back(u"grow", kTextItem);
        // Checked while the large group is still full, so that nodes placed after the arena has
        // grown are covered too.
        ASSERT_TRUE(allIn(root, &arena));
        big.children.clear();
        // Drops the large group, the fourth child, which leaves the three children that the
        // expected shape lists.
        root.children.resize(3);
        ASSERT_EQ(treeNotation(root), shape);

        copied.emplace(root);
        assigned = root;
        MTextItemArray twin(root, &arena);
        // The twin lives in the arena and the target on the heap, so this move must copy the
        // contents. Taking over the pointers would leave the target dangling once the block ends.
        movedAcross = std::move(twin);
        // Nothing may be shared with the arena's tree: scribbling over it changes no copy.
        scribbleOver(root);
    }
    // The arena is gone; the copies hold their own memory.
    for (const MTextItemArray* copy : {&*copied, &assigned, &movedAcross}) {
        EXPECT_TRUE(allIn(*copy, nullptr));
        EXPECT_EQ(treeNotation(*copy), shape);
        EXPECT_EQ(copy->text, u"root");
    }
}

// One call frame per level would exhaust the call stack at this depth, so copying, comparing,
// rendering and destroying must all work without recursion. The variable deep is left to its
// destructor at the end of the test.
TEST(MTextItem, MillionDeepTreeCopiesRendersAndIsReleased) {
    MTextItemArray deep = chain(1'000'000);
    MTextItemArray copy = deep;
    EXPECT_TRUE(sameTree(copy, deep));
    EXPECT_EQ(renderPlainText(copy), u"K1+200");
    copy = chain(10);
    EXPECT_EQ(renderPlainText(copy), u"K1+200");
}

}  // namespace
}  // namespace tvr

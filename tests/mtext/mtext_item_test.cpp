#include "mtext/mtext_item.h"

#include <gtest/gtest.h>

#include <memory_resource>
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
    tree = tree.children[0];
    EXPECT_EQ(treeNotation(tree), "G[C \\H2;, T K1]");
    EXPECT_EQ(tree.text, u"g");

    MTextItemArray other = sampleTree();
    other = std::move(other.children[0]);
    EXPECT_EQ(treeNotation(other), "G[C \\H2;, T K1]");

    MTextItemArray self = sampleTree();
    MTextItemArray& alias = self;
    self = alias;
    EXPECT_EQ(treeNotation(self), "G[G[C \\H2;, T K1], T +, T 200]");
}

// Whether every node and text under `root` takes its memory from `resource`.
bool allIn(const MTextItemArray& root, const std::pmr::memory_resource* resource) {
    std::vector<const MTextItemArray*> pending{&root};
    while (!pending.empty()) {
        const MTextItemArray& node = *pending.back();
        pending.pop_back();
        if (node.get_allocator().resource() != resource ||
            node.text.get_allocator().resource() != resource) {
            return false;
        }
        for (const MTextItemArray& child : node.children) pending.push_back(&child);
    }
    return true;
}

TEST(MTextItem, TreeOfAnArenaStaysInItAndItsCopiesDoNot) {
    std::optional<MTextItemArray> copied;
    MTextItemArray assigned(u"old", kTextItem);
    {
        ItemArena arena;
        MTextItemArray root(u"root", kGroupItem, arena.allocator());
        root.children.push_back(sampleTree());
        root.children.emplace_back(u"x", kTextItem);
        ASSERT_TRUE(allIn(root, arena.allocator().resource()));
        ASSERT_EQ(treeNotation(root), "G[G[G[C \\H2;, T K1], T +, T 200], T x]");

        copied.emplace(root);
        assigned = std::move(root);
    }
    // The arena is gone; the copies hold their own memory.
    for (const MTextItemArray* copy : {&*copied, &assigned}) {
        EXPECT_TRUE(allIn(*copy, std::pmr::get_default_resource()));
        EXPECT_EQ(treeNotation(*copy), "G[G[G[C \\H2;, T K1], T +, T 200], T x]");
    }
}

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

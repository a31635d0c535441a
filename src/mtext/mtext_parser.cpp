// The parser works on the contents escaped in place in the parsed item's text: every piece and
// token is a [begin, end) range of that text, so no step copies what remains of it. Each brace's
// partner comes from the escaping pass instead of a walk at every split, and the
// nesting lives in an explicit stack of frames instead of the call stack. Short contents without
// an escape pair (every real label) need no escaping pass: one pass marks their braces,
// backslashes and semicolons, and every search of the parse reads those marks. Children are made in
// place, each with its text, in their parent's list, which is reserved at its size before any
// of them is made, so finished subtrees are never copied; every node and text takes the memory
// of the parsed item's tree; in an arena the leaves, whose sources never overlap, share one copy
// of the contents. Leaves and the texts of the shallow group nodes are cut from the
// escaped text once each; with the texts of deep group nodes that split further left empty, the
// parse is linear in time and memory whatever the nesting.
#include "mtext/mtext_parser.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "mtext/mtext_escape.h"
#include "mtext/mtext_scan.h"
#include "mtext/work_list.h"

namespace tvr {
namespace {

using scan::kNone;
using scan::Span;

// The brace that closes the one at `open`, found by walking and counting.
std::size_t walkToClose(std::u16string_view s, std::size_t open, std::size_t end) {
    std::size_t depth = 0;
    for (std::size_t i = open + 1; i < end; ++i) {
        if (s[i] == u'{') {
            ++depth;
        } else if (s[i] == u'}') {
            if (depth == 0) return i;
            --depth;
        }
    }
    return kNone;
}

struct Frame {
    MTextItemArray* node;
    std::size_t firstPiece;
    std::size_t next;
    int depth;
};

struct Token {
    Span span;
    std::int32_t kind;
};

// The lists of one parse, owned by the call and released when it returns: the frames of the
// nodes being built, the pieces that wait for them and the tokens of the leaves being made. They
// are on the call stack, where every real label's fit, and move to the heap when they outgrow it.
struct WorkLists {
    WorkList<Frame, 16> frames;
    WorkList<Span, 64> pieces;
    WorkList<Token, 64> tokens;
};

// The brace partners and the open braces of the escaping pass, one entry per unit of the
// contents, written before they are read: on the call stack for contents up to kShortContents
// units, from the heap for longer ones.
class UnitSpace {
  public:
    explicit UnitSpace(std::size_t size)
        : heapUnits_(size <= kShortContents
                         ? nullptr
                         : std::make_unique_for_overwrite<std::size_t[]>(2 * size)),
          closeAt(heapUnits_ ? heapUnits_.get() : shortUnits_),
          open(heapUnits_ ? heapUnits_.get() + size : shortUnits_ + kShortContents) {}
    UnitSpace(const UnitSpace&) = delete;
    UnitSpace& operator=(const UnitSpace&) = delete;

  private:
    static constexpr std::size_t kShortContents = 128;

    std::size_t shortUnits_[2 * kShortContents];
    std::unique_ptr<std::size_t[]> heapUnits_;

  public:
    std::size_t* const closeAt;
    std::size_t* const open;
};

// Escapes `text` in place, its braces matched into `units`.
scan::Escaped escapeInPlace(ItemText& text, UnitSpace& units) {
    const scan::Escaped escaped =
        scan::escapeAndMatchBraces(text.data(), text.size(), units.closeAt, units.open);
    text.resize(escaped.length);
    return escaped;
}

// Finds each brace's partner in the escaping pass's record of them.
struct ClosingBrace {
    const std::size_t* closeAt;

    std::size_t operator()(std::size_t open, std::size_t end) const {
        const std::size_t close = closeAt[open];
        return close < end ? close : kNone;
    }
};

// Builds the tree of one escaped text, depth first. A node that splits into groups gets all its
// children at once and a frame that walks them; the pieces of the nodes on the current path
// wait on one shared stack.
template <class Search>
class TreeBuilder {
  public:
    // `s` is the escaped text, which must stay as it is until the tree is built; `placeholders`
    // whether it holds one; `keepEveryText` whether its braces nest at most kFullTextDepth deep.
    // The search over it is made from `searchArgs`.
    template <class... SearchArgs>
    TreeBuilder(std::u16string_view s, bool placeholders, bool keepEveryText,
                const SearchArgs&... searchArgs)
        : placeholders_(placeholders),
          keepEveryText_(keepEveryText),
          s_(s),
          search_(searchArgs...) {}

    void build(MTextItemArray& root, WorkLists& work) {
        work_ = &work;
        shareLeafUnits(root);
        visit(root, {0, s_.size()}, 0);
        while (!work_->frames.empty()) {
            Frame& top = work_->frames.back();
            if (top.next == top.node->children.size()) {
                work_->pieces.shrinkTo(top.firstPiece);
                work_->frames.pop_back();
                continue;
            }
            const std::size_t i = top.next++;
            visit(top.node->children[i], work_->pieces[top.firstPiece + i], top.depth + 1);
        }
    }

    // Builds the tree of a text that splits into no group, whose leaves are s_[leaves].
    void buildLeaves(MTextItemArray& root, Span leaves) {
        shareLeafUnits(root);
        addLeaves(root, leaves);
    }

  private:
    // In an arena the leaves, whose sources never overlap, share one copy of the text in display
    // form instead of one copy each.
    void shareLeafUnits(MTextItemArray& root) {
        if (ItemArena* const arena = root.arena()) {
            if constexpr (kShortText) {
                leafUnits_ = textCopy(*arena);
            } else {
                leafUnits_ = static_cast<char16_t*>(arena->allocate(s_.size() * sizeof(char16_t)));
            }
        }
    }

    // A copy of the whole text in display form, in `arena`.
    char16_t* textCopy(ItemArena& arena) const {
        auto* const units = static_cast<char16_t*>(arena.allocate(s_.size() * sizeof(char16_t)));
        std::copy(s_.begin(), s_.end(), units);
        if (placeholders_) unescapeUnits(units, s_.size());
        return units;
    }

    std::u16string_view source(Span span) const {
        return {s_.data() + span.begin, span.end - span.begin};
    }

    // Appends a child of `node` made from s_[span] in display form. Made with its text, it is
    // built in place in the memory of the tree.
    MTextItemArray& addChild(MTextItemArray& node, Span span, std::int32_t kind) {
        MTextItemArray& child = node.children.emplace_back(source(span), kind);
        if (placeholders_) unescapeMText(child.text);
        return child;
    }

    // Copies s_[span] into the leaves' shared units, in display form.
    void copyLeafUnits(Span span) {
        std::copy(s_.begin() + span.begin, s_.begin() + span.end, leafUnits_ + span.begin);
        if (placeholders_) unescapeUnits(leafUnits_ + span.begin, span.end - span.begin);
    }

    // Whether a group node at `depth` keeps its text when it splits into further groups.
    bool keepsSplitText(int depth) const { return keepEveryText_ || depth <= kMaxTextDepth; }

    // Splits `node`, whose source is s_[span]; a node that splits into groups is left for the
    // frame pushed here, any other gets its leaves now. A group child gets its text when it is
    // made, unless it is one that may split too deep to keep it; that one gets its text here
    // when it turns out not to split. The root (depth 0) keeps its own text.
    void visit(MTextItemArray& node, Span span, int depth) {
        WorkList<Span, 64>& pieces = work_->pieces;
        const std::size_t firstPiece = pieces.size();
        std::size_t begin = span.begin;
        std::size_t end = span.end;
        while (!scan::splitStep(begin, end, pieces, search_)) {
        }
        const std::size_t count = pieces.size() - firstPiece;
        if (count >= 2) {
            node.children.reserve(count);
            if constexpr (kShortText) {
                // The root's groups never overlap one another either: in an arena they share
                // one more copy of the text.
                if (depth == 0 && leafUnits_ != nullptr) {
                    char16_t* const units = textCopy(*node.arena());
                    for (std::size_t i = firstPiece; i < pieces.size(); ++i) {
                        addSharingChild(node, pieces[i], kGroupItem, units);
                    }
                    work_->frames.push_back({&node, firstPiece, 0, depth});
                    return;
                }
            }
            const bool withText = keepsSplitText(depth + 1);
            for (std::size_t i = firstPiece; i < pieces.size(); ++i) {
                addChild(node, withText ? pieces[i] : Span{0, 0}, kGroupItem);
            }
            work_->frames.push_back({&node, firstPiece, 0, depth});
            return;
        }
        // Without a piece the text is empty or only nested empty groups ({}, {{}}, ...), which
        // reads as itself.
        const Span leaves = count == 1 ? pieces[firstPiece] : span;
        pieces.shrinkTo(firstPiece);
        addLeaves(node, leaves);
        if (depth > 0 && !keepsSplitText(depth)) {
            node.text.assign(source(span));
            if (placeholders_) unescapeMText(node.text);
        }
    }

    // Inline in both its callers, as are the steps, which keeps a label's parse free of calls.
    [[gnu::always_inline]] void addLeaves(MTextItemArray& node, Span leaves) {
        // An empty piece (an empty group) gives no leaf, and needs no list.
        if (leaves.begin == leaves.end) return;
        std::size_t at = leaves.begin;
        if constexpr (kShortText) {
            // The list is reserved for as many leaves as the backslashes allow, and each leaf is
            // made as it is peeled.
            node.children.reserve(search_.tokensAtMost(leaves.begin, leaves.end));
            const auto addLeaf = [&](Span span, std::int32_t kind) { makeLeaf(node, span, kind); };
            while (!scan::peelStep(s_, at, leaves.end, search_, addLeaf)) {
            }
            return;
        }
        // The tokens first, so that the list is allocated once at its size.
        work_->tokens.clear();
        const auto addToken = [this](Span span, std::int32_t kind) {
            work_->tokens.push_back({span, kind});
        };
        while (!scan::peelStep(s_, at, leaves.end, search_, addToken)) {
        }
        node.children.reserve(work_->tokens.size());
        if (leafUnits_ == nullptr) {
            for (const Token& token : work_->tokens) addChild(node, token.span, token.kind);
            return;
        }
        copyLeafUnits(leaves);
        for (const Token& token : work_->tokens) addSharingLeaf(node, token.span, token.kind);
    }

    // Appends a leaf of `node` made from s_[span]: its text is the leaves' shared units there,
    // or, on the heap, a copy of its own.
    void makeLeaf(MTextItemArray& node, Span span, std::int32_t kind) {
        if (leafUnits_ == nullptr) {
            addChild(node, span, kind);
        } else {
            addSharingLeaf(node, span, kind);
        }
    }

    // Appends a leaf of `node` whose text is the leaves' shared units at `span`.
    void addSharingLeaf(MTextItemArray& node, Span span, std::int32_t kind) {
        addSharingChild(node, span, kind, leafUnits_);
    }

    // Appends a child of `node` whose text is the shared copy of the text at `units`, at `span`.
    static void addSharingChild(MTextItemArray& node, Span span, std::int32_t kind,
                                char16_t* units) {
        MTextItemArray& child = node.children.emplace_back();
        child.kind = kind;
        child.text.adoptArenaUnits(units + span.begin, span.end - span.begin);
    }

    // Whether the escaped text holds placeholders, which display texts turn back.
    const bool placeholders_;
    const bool keepEveryText_;
    const std::u16string_view s_;
    const Search search_;
    WorkLists* work_ = nullptr;
    // Whether the text is short and searched by its marks.
    static constexpr bool kShortText = std::is_same_v<Search, scan::MarkSearch>;
    // The leaves' shared units, when the tree is in an arena. A short text is copied there whole
    // at once; of a longer one only the stretches that become leaves, node by node, as most of
    // it may be braces.
    char16_t* leafUnits_ = nullptr;
};

}  // namespace

int splitBraceGroups(std::vector<Text>& pieces, Text& remaining) {
    std::u16string_view s = remaining;
    std::size_t begin = 0;
    std::size_t end = s.size();
    std::vector<Span> spans;
    const scan::UnitSearch search(
        s, [s](std::size_t open, std::size_t stop) { return walkToClose(s, open, stop); });
    bool finished = scan::splitStep(begin, end, spans, search);
    for (Span span : spans) pieces.emplace_back(s.substr(span.begin, span.end - span.begin));
    if (begin != 0 || end != s.size()) remaining = Text(s.substr(begin, end - begin));
    return finished ? 1 : 0;
}

int peelFormatToken(std::vector<Text>& tokens, std::vector<std::int32_t>& kinds, Text& remaining) {
    std::u16string_view s = remaining;
    std::size_t begin = 0;
    const scan::UnitSearch search(
        s, [s](std::size_t open, std::size_t stop) { return walkToClose(s, open, stop); });
    bool finished = scan::peelStep(s, begin, s.size(), search, [&](Span span, std::int32_t kind) {
        tokens.emplace_back(s.substr(span.begin, span.end - span.begin));
        kinds.push_back(kind);
    });
    if (begin != 0) remaining.erase(0, begin);
    return finished ? 1 : 0;
}

bool keepsEveryGroupText(std::u16string_view contents) {
    UnitSpace units(contents.size());
    ItemText escaped(contents);
    return escapeInPlace(escaped, units).deepest <= kFullTextDepth;
}

void parseMTextItem(MTextItemArray& item) {
    item.children.clear();
    const std::size_t size = item.text.size();
    // Contents without a backslash, brace or placeholder (a plain label such as K1+200.50) are
    // already escaped and in display form, and read as one literal run: what the full parse
    // makes of them, without its working space.
    const auto readPlain = [&item] {
        if (item.text.empty()) return;
        item.children.reserve(1);
        item.children.emplace_back(item.text.view(), kTextItem);
    };
    if (scan::firstSpecial(item.text.data(), size) == size) return readPlain();
    if (size <= scan::kMarkedUnits) {
        // Short contents (every real label) are marked in one pass. Without an escape pair they
        // are their own escaped text, and the marks serve every search of the parse. They
        // cannot nest deeper than kFullTextDepth.
        const scan::Marks marks = scan::markUnits(item.text.data(), size);
        if (!marks.escapePairs()) {
            TreeBuilder<scan::MarkSearch> builder(item.text.view(), marks.placeholders, true,
                                                  marks);
            // Most labels split into no group: they hold no brace, or one group around all of
            // them ({\fSimSun|b0|i0|c134|p2;K1+200.50}), which is unwrapped. Their leaves are made
            // at once.
            if ((marks.leftBraces | marks.rightBraces) == 0) {
                builder.buildLeaves(item, {0, size});
            } else if (size > 2 && marks.leftBraces == 1 &&
                       marks.rightBraces == std::uint64_t{1} << (size - 1)) {
                builder.buildLeaves(item, {1, size - 1});
            } else {
                WorkLists work;
                builder.build(item, work);
            }
            if (marks.placeholders) unescapeMText(item.text);
            return;
        }
    }
    // The item's own text is escaped in place and read while its children are built (the
    // build never writes it), then turned into the display form.
    UnitSpace units(size);
    WorkLists work;
    const scan::Escaped escaped = escapeInPlace(item.text, units);
    TreeBuilder<scan::UnitSearch<ClosingBrace>>(item.text.view(), escaped.placeholders,
                                                escaped.deepest <= kFullTextDepth, item.text.view(),
                                                ClosingBrace{units.closeAt})
        .build(item, work);
    if (escaped.placeholders) unescapeMText(item.text);
}

}  // namespace tvr

// The parser works on the contents escaped in place in the parsed item's text: every piece and
// token is a [begin, end) range of that text, so no step copies what remains of it. Each brace's
// partner comes from the escaping pass instead of a walk at every split, and the
// nesting lives in an explicit stack of frames instead of the call stack. Children are made in
// place, each with its text, in their parent's list, which is reserved at its size before any
// of them is made, so finished subtrees are never copied; every node and text takes the memory
// of the parsed item's tree. Leaves and the texts of the shallow group nodes are cut from the
// escaped text once each; with the texts of deep group nodes that split further left empty, the
// parse is linear in time and memory whatever the nesting.
#include "mtext/mtext_parser.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <string_view>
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

// The working space of one parse, owned by the call and released when it returns: the brace
// partners and the open braces (one entry per unit of the contents, written before they are
// read), the frames of the nodes being built, the pieces that wait for them and the tokens of
// the leaves being made. All of it is on the call stack for short contents, every real label
// among them, so that a label's parse allocates nothing for it; longer contents take the two
// lists of units from the heap, and lists that outgrow the stack move there.
class Workspace {
  public:
    explicit Workspace(std::size_t size)
        : heapUnits_(size <= kShortContents
                         ? nullptr
                         : std::make_unique_for_overwrite<std::size_t[]>(2 * size)),
          closeAt(heapUnits_ ? heapUnits_.get() : shortUnits_),
          open(heapUnits_ ? heapUnits_.get() + size : shortUnits_ + kShortContents) {}
    Workspace(const Workspace&) = delete;
    Workspace& operator=(const Workspace&) = delete;

  private:
    static constexpr std::size_t kShortContents = 128;

    std::size_t shortUnits_[2 * kShortContents];
    std::unique_ptr<std::size_t[]> heapUnits_;

  public:
    std::size_t* const closeAt;
    std::size_t* const open;
    WorkList<Frame, 16> frames;
    WorkList<Span, 64> pieces;
    WorkList<Token, 64> tokens;
};

// Escapes `text` in place, its braces matched into the working space.
scan::Escaped escapeInPlace(ItemText& text, Workspace& work) {
    const scan::Escaped escaped =
        scan::escapeAndMatchBraces(text.data(), text.size(), work.closeAt, work.open);
    text.resize(escaped.length);
    return escaped;
}

// Builds the tree of one escaped text, depth first. A node that splits into groups gets all its
// children at once and a frame that walks them; the pieces of the nodes on the current path
// wait on one shared stack.
class TreeBuilder {
  public:
    // Escapes `text` in place; the builder reads it until the tree is built.
    TreeBuilder(ItemText& text, Workspace& work)
        : escaped_(escapeInPlace(text, work)),
          keepEveryText_(escaped_.deepest <= kFullTextDepth),
          s_(text),
          closeAt_(work.closeAt),
          frames_(work.frames),
          pieces_(work.pieces),
          tokens_(work.tokens) {}

    // Whether the escaped text holds placeholders, which display texts turn back.
    bool placeholders() const { return escaped_.placeholders; }

    void build(MTextItemArray& root) {
        visit(root, {0, s_.size()}, 0);
        while (!frames_.empty()) {
            Frame& top = frames_.back();
            if (top.next == top.node->children.size()) {
                pieces_.shrinkTo(top.firstPiece);
                frames_.pop_back();
                continue;
            }
            const std::size_t i = top.next++;
            visit(top.node->children[i], pieces_[top.firstPiece + i], top.depth + 1);
        }
    }

  private:
    std::u16string_view source(Span span) const {
        return {s_.data() + span.begin, span.end - span.begin};
    }

    // Appends a child of `node` made from s_[span] in display form. Made with its text, it is
    // built in place in the memory of the tree.
    MTextItemArray& addChild(MTextItemArray& node, Span span, std::int32_t kind) {
        MTextItemArray& child = node.children.emplace_back(source(span), kind);
        if (placeholders()) unescapeMText(child.text);
        return child;
    }

    // Whether a group node at `depth` keeps its text when it splits into further groups.
    bool keepsSplitText(int depth) const { return keepEveryText_ || depth <= kMaxTextDepth; }

    std::size_t closeOf(std::size_t open, std::size_t end) const {
        const std::size_t close = closeAt_[open];
        return close < end ? close : kNone;
    }

    // Splits `node`, whose source is s_[span]; a node that splits into groups is left for the
    // frame pushed here, any other gets its leaves now. A group child gets its text when it is
    // made, unless it is one that may split too deep to keep it; that one gets its text here
    // when it turns out not to split. The root (depth 0) keeps its own text.
    void visit(MTextItemArray& node, Span span, int depth) {
        const std::size_t firstPiece = pieces_.size();
        std::size_t begin = span.begin;
        std::size_t end = span.end;
        auto closing = [this](std::size_t open, std::size_t stop) { return closeOf(open, stop); };
        while (!scan::splitStep(s_, begin, end, pieces_, closing)) {
        }
        const std::size_t count = pieces_.size() - firstPiece;
        if (count >= 2) {
            node.children.reserve(count);
            const bool withText = keepsSplitText(depth + 1);
            for (std::size_t i = firstPiece; i < pieces_.size(); ++i) {
                addChild(node, withText ? pieces_[i] : Span{0, 0}, kGroupItem);
            }
            frames_.push_back({&node, firstPiece, 0, depth});
            return;
        }
        // Without a piece the text is empty or only nested empty groups ({}, {{}}, ...), which
        // reads as itself.
        const Span leaves = count == 1 ? pieces_[firstPiece] : span;
        pieces_.shrinkTo(firstPiece);
        addLeaves(node, leaves);
        if (depth > 0 && !keepsSplitText(depth)) {
            node.text.assign(source(span));
            if (placeholders()) unescapeMText(node.text);
        }
    }

    void addLeaves(MTextItemArray& node, Span leaves) {
        // An empty piece (an empty group) gives no leaf, and needs no list.
        if (leaves.begin == leaves.end) return;
        // The tokens first, so that the list is allocated once at its size.
        tokens_.clear();
        const auto addToken = [this](Span span, std::int32_t kind) {
            tokens_.push_back({span, kind});
        };
        std::size_t at = leaves.begin;
        while (!scan::peelStep(s_, at, leaves.end, addToken)) {
        }
        node.children.reserve(tokens_.size());
        for (const Token& token : tokens_) addChild(node, token.span, token.kind);
    }

    const scan::Escaped escaped_;
    const bool keepEveryText_;
    const std::u16string_view s_;
    const std::size_t* const closeAt_;
    WorkList<Frame, 16>& frames_;
    WorkList<Span, 64>& pieces_;
    WorkList<Token, 64>& tokens_;
};

}  // namespace

int splitBraceGroups(std::vector<Text>& pieces, Text& remaining) {
    std::u16string_view s = remaining;
    std::size_t begin = 0;
    std::size_t end = s.size();
    std::vector<Span> spans;
    bool finished = scan::splitStep(s, begin, end, spans, [s](std::size_t open, std::size_t stop) {
        return walkToClose(s, open, stop);
    });
    for (Span span : spans) pieces.emplace_back(s.substr(span.begin, span.end - span.begin));
    if (begin != 0 || end != s.size()) remaining = Text(s.substr(begin, end - begin));
    return finished ? 1 : 0;
}

int peelFormatToken(std::vector<Text>& tokens, std::vector<std::int32_t>& kinds, Text& remaining) {
    std::u16string_view s = remaining;
    std::size_t begin = 0;
    bool finished = scan::peelStep(s, begin, s.size(), [&](Span span, std::int32_t kind) {
        tokens.emplace_back(s.substr(span.begin, span.end - span.begin));
        kinds.push_back(kind);
    });
    if (begin != 0) remaining.erase(0, begin);
    return finished ? 1 : 0;
}

bool keepsEveryGroupText(std::u16string_view contents) {
    Workspace work(contents.size());
    ItemText escaped(contents);
    return escapeInPlace(escaped, work).deepest <= kFullTextDepth;
}

void parseMTextItem(MTextItemArray& item) {
    item.children.clear();
    // Contents without a backslash, brace or placeholder (a plain label such as K1+200.50) are
    // already escaped and in display form, and read as one literal run: what the full parse
    // makes of them, without its working space.
    if (scan::firstSpecial(item.text.data(), item.text.size()) == item.text.size()) {
        if (item.text.empty()) return;
        item.children.reserve(1);
        item.children.emplace_back(item.text.view(), kTextItem);
        return;
    }
    // The item's own text is escaped in place and read while its children are built (the
    // build never writes it), then turned into the display form.
    Workspace work(item.text.size());
    TreeBuilder builder(item.text, work);
    builder.build(item);
    if (builder.placeholders()) unescapeMText(item.text);
}

}  // namespace tvr

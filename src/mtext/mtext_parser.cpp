// The parser reads the contents in place, in the parsed item's own text: escaped there when they
// hold an escape pair, indexed once (unit_index.h), and cut into pieces and tokens that are
// [begin, end) ranges of it, so that no step copies what remains of it. The nesting lives in an
// explicit stack of frames instead of the call stack. A node's children are made in place in its
// list, which is reserved at their number before any of them is made, so finished subtrees are
// never copied. decodeMText takes the same steps over the same index without making the tree
// (DisplayWriter).
//
// In an arena, every text of the tree shares the units of the item's own text, which ends in
// display form: the tree holds its contents once, whatever their shape. On the heap every text
// is a copy of its own (see kFullTextDepth for what that costs very deep contents).
#include "mtext/mtext_parser.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "mtext/mtext_escape.h"
#include "mtext/plain_text_renderer.h"
#include "mtext/unit_index.h"
#include "mtext/work_list.h"

namespace tvr {
namespace {

constexpr std::size_t kNone = UnitIndex::kNone;

// A set of code letters as one bit each, from 'A' on: every code letter lies within the 64
// characters from 'A' ('~' among them).
constexpr std::uint64_t codeLetters(std::u16string_view letters) {
    std::uint64_t bits = 0;
    for (const char16_t c : letters) bits |= std::uint64_t{1} << (c - u'A');
    return bits;
}

bool isCodeLetter(std::uint64_t letters, char16_t c) {
    const unsigned offset = static_cast<unsigned>(c) - u'A';
    return offset < 64 && (letters >> offset & 1) != 0;
}

constexpr std::uint64_t kTwoCharacterCodes = codeLetters(u"OoLl~P");
constexpr std::uint64_t kSemicolonCodes = codeLetters(u"ACFHQWfS");

bool isTwoCharacterCode(char16_t c) { return isCodeLetter(kTwoCharacterCodes, c); }

bool isSemicolonCode(char16_t c) { return isCodeLetter(kSemicolonCodes, c); }

// A range of the text that an index indexes (within UnitIndex::kMaxSize, so 32 bits each), and
// the number of the first left brace at or after its beginning (see UnitIndex::closeOf).
struct Span {
    std::uint32_t begin;
    std::uint32_t end;
    std::uint32_t leftBrace;
};

Span spanOf(std::size_t begin, std::size_t end, std::size_t leftBrace = 0) {
    return {static_cast<std::uint32_t>(begin), static_cast<std::uint32_t>(end),
            static_cast<std::uint32_t>(leftBrace)};
}

// One step of splitBraceGroups over `rest`, a range of the indexed text, appending to `pieces`
// with push_back. Returns true when finished; otherwise `rest` is what remains. On a finish that
// leaves text unsplit, `rest` is that text; else it is empty.
template <class Pieces>
bool splitStep(const UnitIndex& index, Span& rest, Pieces& pieces) {
    for (;;) {
        if (rest.begin == rest.end) return true;
        // Groups that begin at the beginning (nested ones unwrapped one after the other) are
        // taken without the search: a test that the processor predicts does not hold up the
        // next level as the search's result would.
        const std::size_t open =
            index.leftBraceAt(rest.begin) ? rest.begin : index.leftBraceIn(rest.begin, rest.end);
        // The first left brace from the beginning on is the one numbered rest.leftBrace.
        const std::size_t close = open == kNone ? kNone : index.closeOf(rest.leftBrace, rest.end);
        if (close == kNone) {
            pieces.push_back(rest);
            return true;
        }
        if (open == rest.begin && close == rest.end - 1) {
            rest = spanOf(open + 1, close, rest.leftBrace + 1);
            continue;
        }
        if (open > rest.begin) pieces.push_back(spanOf(rest.begin, open, rest.leftBrace));
        pieces.push_back(spanOf(open + 1, close, rest.leftBrace + 1));
        if (close == rest.end - 1) {
            rest.begin = rest.end;
            return true;
        }
        rest = spanOf(close + 1, rest.end, index.nextAfterGroup(rest.leftBrace));
        return false;
    }
}

// One step of peelFormatToken over [begin, end) of the indexed text `s`: calls
// `emit(span, kind)` for each token it peels, in order. Returns true when finished; otherwise
// [begin, end) is what remains.
template <class Emit>
bool peelStep(std::u16string_view s, const UnitIndex& index, std::size_t& begin, std::size_t end,
              Emit emit) {
    if (begin == end) return true;
    const std::size_t a = index.backslashIn(begin, end);
    if (a == kNone || a + 1 == end) {
        emit(spanOf(begin, end), kTextItem);
        return true;
    }
    const char16_t letter = s[a + 1];
    std::size_t codeEnd;
    if (isTwoCharacterCode(letter)) {
        codeEnd = a + 2;
    } else {
        const std::size_t semicolon =
            (a + 2 == end || !isSemicolonCode(letter)) ? kNone : index.semicolonIn(a + 2, end);
        if (semicolon == kNone) {
            emit(spanOf(begin, end), kTextItem);
            return true;
        }
        codeEnd = semicolon + 1;
    }
    if (a > begin) emit(spanOf(begin, a), kTextItem);
    emit(spanOf(a, codeEnd), kCodeItem);
    if (codeEnd == end) return true;
    begin = codeEnd;
    return false;
}

// Builds the tree of an item from its escaped text, depth first: a node that splits into groups
// gets all its children at once and a frame that walks them; the pieces of the nodes on the
// current path wait on one shared stack.
class TreeBuilder {
  public:
    TreeBuilder(MTextItemArray& root, const UnitIndex& index)
        : root_(root),
          index_(index),
          shared_(root.arena() != nullptr),
          // Taken before the text is read: a text whose units are shared takes its own here.
          units_(root.text.data()),
          s_(root.text.view()),
          keepEveryText_(shared_ || index.deepest() <= kFullTextDepth) {}

    void build() {
        visit(root_, spanOf(0, s_.size()), 0);
        while (!frames_.empty()) {
            Frame& top = frames_.back();
            if (top.next == top.node->children.size()) {
                pieces_.shrinkTo(top.firstPiece);
                frames_.pop_back();
                continue;
            }
            const std::uint32_t i = top.next++;
            // The child's depth is the number of frames: each node above it split into groups
            // and has its frame. (The arguments are copies: the visit may push frames.)
            visit(top.node->children[i], pieces_[top.firstPiece + i], frames_.size());
        }
    }

    // Makes all of the text of `item`, one literal run, its one leaf.
    static void addWholeLeaf(MTextItemArray& item) {
        item.children.reserve(1);
        MTextItemArray& leaf = item.children.emplace_back();
        leaf.kind = kTextItem;
        if (item.arena() == nullptr) {
            leaf.text.assign(item.text);
            return;
        }
        leaf.text.shareArenaUnits(item.text.data(), item.text.size());
        item.text.share();
    }

  private:
    struct Frame {
        MTextItemArray* node;
        std::uint32_t firstPiece;  // its pieces on pieces_, one for each child
        std::uint32_t next;        // the child to visit next
    };

    static constexpr std::size_t kShortText = scan::kBlock;

    // Whether a group node at `depth` that splits further keeps its text.
    bool keepsGroupText(std::size_t depth) const {
        return keepEveryText_ || depth <= kMaxTextDepth;
    }

    // Splits `node`, whose source is s_[span]: a node that splits into groups gets its group
    // children and a frame, any other its leaves. A group child that may split too deep to keep
    // its text is made without it, and gets it here when it turns out not to split.
    void visit(MTextItemArray& node, Span span, std::size_t depth) {
        const std::size_t firstPiece = pieces_.size();
        Span rest = span;
        while (!splitStep(index_, rest, pieces_)) {
        }
        const std::size_t count = pieces_.size() - firstPiece;
        if (count >= 2) return addGroups(node, firstPiece, depth);
        // Without a piece the text is empty or only nested empty groups ({}, {{}}, ...), which
        // reads as itself. One piece is a group's inner text, or what the split left unsplit
        // (never empty), which is `rest` still: taken from there, as reading back what was
        // just pushed as two halves stalls the processor.
        const Span leaves = count == 0 ? span : rest.begin != rest.end ? rest : pieces_[firstPiece];
        pieces_.shrinkTo(firstPiece);
        addLeaves(node, leaves);
        if (!keepsGroupText(depth)) setText(node, span);
    }

    // Gives `node` a group child for each of its pieces, from `firstPiece` on, and a frame.
    void addGroups(MTextItemArray& node, std::size_t firstPiece, std::size_t depth) {
        node.children.reserve(pieces_.size() - firstPiece);
        const bool withText = keepsGroupText(depth + 1);
        for (std::size_t i = firstPiece; i < pieces_.size(); ++i) {
            addChild(node, withText ? pieces_[i] : Span{}, kGroupItem);
        }
        frames_.push_back({&node, static_cast<std::uint32_t>(firstPiece), 0});
    }

    // Gives `node` its leaves, made from s_[leaves], in a list made once at a size they fill:
    // for a short text (every real label's) at most a literal run before each backslash, a code
    // at it and a run after the last; a longer one has its tokens counted first, since most of
    // its backslashes may fall in one literal run.
    void addLeaves(MTextItemArray& node, Span leaves) {
        node.children.reserve(leaves.end - leaves.begin <= kShortText
                                  ? 2 * index_.backslashesIn(leaves.begin, leaves.end) + 1
                                  : tokensIn(leaves));
        std::size_t at = leaves.begin;
        const auto add = [&](Span span, std::int32_t kind) { addChild(node, span, kind); };
        while (!peelStep(s_, index_, at, leaves.end, add)) {
        }
    }

    // The number of tokens that the token steps peel from s_[leaves].
    std::size_t tokensIn(Span leaves) const {
        std::size_t count = 0;
        std::size_t at = leaves.begin;
        while (!peelStep(s_, index_, at, leaves.end, [&](Span, std::int32_t) { ++count; })) {
        }
        return count;
    }

    // Appends a child of `node` made from s_[span], built in place in the memory of the tree.
    void addChild(MTextItemArray& node, Span span, std::int32_t kind) {
        MTextItemArray& child = node.children.emplace_back();
        child.kind = kind;
        setText(child, span);
    }

    // Makes s_[span], in display form, the text of `node`.
    void setText(MTextItemArray& node, Span span) {
        if (shared_) {
            node.text.shareArenaUnits(units_ + span.begin, span.end - span.begin);
            return;
        }
        node.text.assign(s_.substr(span.begin, span.end - span.begin));
        if (index_.placeholders()) unescapeMText(node.text);
    }

    MTextItemArray& root_;
    const UnitIndex& index_;
    // Whether the tree is in an arena, where every text shares the units of the root's.
    const bool shared_;
    char16_t* const units_;
    const std::u16string_view s_;
    const bool keepEveryText_;
    WorkList<Frame, 16> frames_;
    WorkList<Span, 64> pieces_;
};

// Builds the tree of `item`, whose text `index` indexes as it is, escaped; then turns the text
// into its display form.
void buildTree(MTextItemArray& item, const UnitIndex& index) {
    TreeBuilder(item, index).build();
    if (index.placeholders()) unescapeMText(item.text);
    // In an arena the tree's texts share the item's units.
    if (item.arena() != nullptr) item.text.share();
}

// The pieces of one text's split, read a step at a time as they are wanted, so that a node
// waiting for its later children holds one step's pieces, not all of them.
class PieceReader {
  public:
    PieceReader() = default;
    explicit PieceReader(Span span) : rest_(span) {}

    // Reads steps until `wanted` pieces wait or the split is finished; returns how many wait.
    std::size_t fill(const UnitIndex& index, std::size_t wanted) {
        while (static_cast<std::size_t>(count_ - next_) < wanted && !finished_) {
            if (next_ == count_) next_ = count_ = 0;
            finished_ = splitStep(index, rest_, *this);
        }
        return static_cast<std::size_t>(count_ - next_);
    }
    Span take() { return pieces_[next_++]; }
    // For splitStep.
    void push_back(Span piece) { pieces_[count_++] = piece; }

  private:
    Span rest_{};
    // A step gives at most two pieces, and a step is read while at most one waits.
    Span pieces_[3];
    std::uint8_t count_ = 0;
    std::uint8_t next_ = 0;
    bool finished_ = false;
};

// Writes what the tree of an escaped text shows without making the tree: its leaves, depth
// first in the order of the contents, as renderPlainText shows them. Where TreeBuilder keeps the
// pieces of every node on the current path and makes all its children at once, a node here
// keeps a frame only while it waits for later children, which it reads a split step at a time,
// and its frame goes as its last child is reached: a long flat split, or groups nested as the
// last piece of one another (deep nesting, nested codes), keep one frame in all.
class DisplayWriter {
  public:
    DisplayWriter(std::u16string_view s, const UnitIndex& index) : index_(index), s_(s) {
        // No leaf shows more than its source: the display text never outgrows the contents.
        shown_.reserve(s.size());
    }

    Text write() {
        visit(spanOf(0, s_.size()));
        while (!frames_.empty()) {
            PieceReader& top = frames_.back();
            if (top.fill(index_, 1) == 0) {
                frames_.pop_back();
                continue;
            }
            const Span piece = top.take();
            if (top.fill(index_, 1) == 0) frames_.pop_back();
            visit(piece);
        }
        return std::move(shown_);
    }

  private:
    // A node whose source is s_[span]: with two pieces or more it gets a frame that gives it its
    // group children; any other shows its leaves.
    void visit(Span span) {
        PieceReader pieces(span);
        const std::size_t count = pieces.fill(index_, 2);
        if (count >= 2) {
            frames_.push_back(pieces);
            return;
        }
        // Without a piece the text is empty or only nested empty groups ({}, {{}}, ...), which
        // reads as itself. One piece is a group's inner text, or what the split left unsplit.
        const Span leaves = count == 0 ? span : pieces.take();
        std::size_t at = leaves.begin;
        const auto show = [this](Span token, std::int32_t kind) { showLeaf(token, kind); };
        while (!peelStep(s_, index_, at, leaves.end, show)) {
        }
    }

    void showLeaf(Span span, std::int32_t kind) {
        const std::u16string_view source = s_.substr(span.begin, span.end - span.begin);
        const bool placeholders = index_.placeholders();
        if (kind == kTextItem && !placeholders) {
            shown_.append(source);
            return;
        }
        const std::size_t at = shown_.size();
        shown_.resize(at + source.size());
        char16_t* const out = shown_.data() + at;
        if (!placeholders) {
            shown_.resize(static_cast<std::size_t>(writeShown(out, kind, source) - shown_.data()));
            return;
        }
        // The leaf's display form first, in the room it is written to: a literal run is then
        // written, and what a code shows is taken from its front, overwriting nothing still to
        // be read.
        std::copy(source.begin(), source.end(), out);
        unescapeMText(out, source.size());
        if (kind == kTextItem) return;
        const std::u16string_view text(out, source.size());
        shown_.resize(static_cast<std::size_t>(writeShown(out, kind, text) - shown_.data()));
    }

    const UnitIndex& index_;
    const std::u16string_view s_;
    WorkList<PieceReader, 16> frames_;
    Text shown_;
};

}  // namespace

int splitBraceGroups(std::vector<Text>& pieces, Text& remaining) {
    const std::u16string_view s = remaining;
    const UnitIndex index(s);
    Span rest = spanOf(0, s.size());
    std::vector<Span> spans;
    const bool finished = splitStep(index, rest, spans);
    for (const Span span : spans) pieces.emplace_back(s.substr(span.begin, span.end - span.begin));
    if (rest.begin != 0 || rest.end != s.size()) {
        remaining = Text(s.substr(rest.begin, rest.end - rest.begin));
    }
    return finished ? 1 : 0;
}

int peelFormatToken(std::vector<Text>& tokens, std::vector<std::int32_t>& kinds, Text& remaining) {
    const std::u16string_view s = remaining;
    const UnitIndex index(s);
    std::size_t begin = 0;
    const bool finished = peelStep(s, index, begin, s.size(), [&](Span span, std::int32_t kind) {
        tokens.emplace_back(s.substr(span.begin, span.end - span.begin));
        kinds.push_back(kind);
    });
    if (begin != 0) remaining.erase(0, begin);
    return finished ? 1 : 0;
}

bool keepsEveryGroupText(std::u16string_view contents) {
    Text escaped(contents);
    escapeMText(escaped);
    return UnitIndex(escaped).deepest() <= kFullTextDepth;
}

void parseMTextItem(MTextItemArray& item) {
    item.children.clear();
    // Contents without a brace, backslash or placeholder (a plain label such as K1+200.50) are
    // one literal run, or none: what the walk makes of them, without the index it needs.
    if (const std::u16string_view contents = item.text;
        scan::plain(contents.data(), contents.size())) {
        if (!item.text.empty()) TreeBuilder::addWholeLeaf(item);
        return;
    }
    {
        const UnitIndex contents(item.text);
        if (!contents.escapePairs()) return buildTree(item, contents);
    }
    // Escaped once the first index is gone, so that two are never held at once.
    escapeMText(item.text);
    buildTree(item, UnitIndex(item.text));
}

Text decodeMText(Text contents) {
    if (scan::plain(contents.data(), contents.size())) return contents;
    {
        const UnitIndex index(contents);
        if (!index.escapePairs()) return DisplayWriter(contents, index).write();
    }
    escapeMText(contents);
    return DisplayWriter(contents, UnitIndex(contents)).write();
}

}  // namespace tvr

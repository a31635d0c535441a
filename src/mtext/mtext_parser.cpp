// The parser works on one escaped copy of the contents: every piece and token is a
// [begin, end) range of that copy, so no step copies what remains of the text. Each brace's
// partner comes from one stack pass over the copy instead of a walk at every split, and the
// nesting lives in an explicit stack of frames instead of the call stack. Children are built in
// place in their parent's list, which is sized once before any of them is filled, so finished
// subtrees are never copied. Leaves and the texts of the shallow group nodes are cut from the
// copy once each; with the texts of deep group nodes that split further left empty, the
// parse is linear in time and memory whatever the nesting.
#include "mtext/mtext_parser.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "mtext/mtext_escape.h"
#include "mtext/reused.h"

namespace tvr {
namespace {

constexpr std::size_t kNone = std::u16string_view::npos;

struct Span {
    std::size_t begin;
    std::size_t end;
};

struct Token {
    Span span;
    std::int32_t kind;
};

bool isTwoCharacterCode(char16_t c) {
    return c == u'O' || c == u'o' || c == u'L' || c == u'l' || c == u'~' || c == u'P';
}

bool isSemicolonCode(char16_t c) {
    return c == u'A' || c == u'C' || c == u'F' || c == u'H' || c == u'Q' || c == u'W' ||
           c == u'f' || c == u'S';
}

std::size_t findIn(std::u16string_view s, char16_t c, std::size_t begin, std::size_t end) {
    return s.substr(0, end).find(c, begin);
}

// One split step over s[begin, end). `closeOf(open, end)` gives the brace that closes the one
// at `open` before `end`, or kNone. Returns true when finished; otherwise [begin, end) is what
// remains. On a finish that leaves text unsplit, [begin, end) is that text; else it is empty.
template <class CloseOf>
bool splitStep(std::u16string_view s, std::size_t& begin, std::size_t& end,
               std::vector<Span>& pieces, CloseOf closeOf) {
    for (;;) {
        if (begin == end) return true;
        std::size_t open = findIn(s, u'{', begin, end);
        std::size_t close = open == kNone ? kNone : closeOf(open, end);
        if (close == kNone) {
            pieces.push_back({begin, end});
            return true;
        }
        if (open == begin && close == end - 1) {
            ++begin;
            --end;
            continue;
        }
        if (open > begin) pieces.push_back({begin, open});
        pieces.push_back({open + 1, close});
        if (close == end - 1) {
            begin = end;
            return true;
        }
        begin = close + 1;
        return false;
    }
}

// One token step over s[begin, end). Returns true when finished; otherwise [begin, end) is
// what remains. A finish leaves `begin` where it was.
bool peelStep(std::u16string_view s, std::size_t& begin, std::size_t end,
              std::vector<Token>& tokens) {
    if (begin == end) return true;
    const Span whole{begin, end};
    std::size_t a = findIn(s, u'\\', begin, end);
    if (a == kNone || a + 1 == end) {
        tokens.push_back({whole, kTextItem});
        return true;
    }
    const char16_t letter = s[a + 1];
    std::size_t codeEnd;
    if (isTwoCharacterCode(letter)) {
        codeEnd = a + 2;
    } else {
        std::size_t semicolon =
            (a + 2 == end || !isSemicolonCode(letter)) ? kNone : findIn(s, u';', a + 2, end);
        if (semicolon == kNone) {
            tokens.push_back({whole, kTextItem});
            return true;
        }
        codeEnd = semicolon + 1;
    }
    if (a > begin) tokens.push_back({{begin, a}, kTextItem});
    tokens.push_back({{a, codeEnd}, kCodeItem});
    if (codeEnd == end) return true;
    begin = codeEnd;
    return false;
}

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

// For each left brace of `s`, the index of the right brace that closes it, or kNone, in
// `closeAt` (left empty when `s` has no left brace); `open` is working space. Whether a brace
// closes within a range does not depend on where the range starts, so one pass serves every
// split of the parse. Returns maxNesting(s): the open braces are the depth.
std::size_t matchBraces(std::u16string_view s, std::vector<std::size_t>& closeAt,
                        std::vector<std::size_t>& open) {
    closeAt.clear();
    open.clear();
    if (s.find(u'{') == kNone) return 0;
    closeAt.assign(s.size(), kNone);
    std::size_t deepest = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == u'{') {
            open.push_back(i);
            deepest = std::max(deepest, open.size());
        } else if (s[i] == u'}' && !open.empty()) {
            closeAt[open.back()] = i;
            open.pop_back();
        }
    }
    return deepest;
}

// How deep the braces of `s` nest at most, counting unmatched left braces too: a bound on the
// depth of the tree.
std::size_t maxNesting(std::u16string_view s) {
    std::size_t depth = 0;
    std::size_t deepest = 0;
    for (const char16_t c : s) {
        if (c == u'{') {
            deepest = std::max(deepest, ++depth);
        } else if (c == u'}' && depth > 0) {
            --depth;
        }
    }
    return deepest;
}

Text displayText(std::u16string_view escaped, Span span) {
    Text text(escaped.substr(span.begin, span.end - span.begin));
    unescapeMText(text);
    return text;
}

struct Frame {
    MTextItemArray* node;
    std::size_t firstPiece;
    std::size_t next;
    int depth;
};

// The working lists of a parse, reused from parse to parse (see reused.h), so that parsing
// short contents allocates little more than the tree itself; lists that a long contents grew
// past kKeptCapacity elements are released after its parse.
struct Scratch {
    static constexpr std::size_t kKeptCapacity = 1024;

    std::vector<std::size_t> closeAt;
    std::vector<std::size_t> open;
    std::vector<Frame> frames;
    std::vector<Span> pieces;
    std::vector<Token> step;

    void release() {
        const auto trim = [](auto& list) {
            if (list.capacity() > kKeptCapacity) std::exchange(list, {});
        };
        trim(closeAt);
        trim(open);
        trim(frames);
        trim(pieces);
        trim(step);
    }
};

// Builds the tree of one escaped text, depth first. A node that splits into groups gets all its
// children at once and a frame that walks them; the pieces of the nodes on the current path
// wait on one shared stack.
class TreeBuilder {
  public:
    TreeBuilder(std::u16string_view escaped, Scratch& scratch)
        : s_(escaped),
          closeAt_(scratch.closeAt),
          keepEveryText_(matchBraces(escaped, scratch.closeAt, scratch.open) <= kFullTextDepth),
          frames_(scratch.frames),
          pieces_(scratch.pieces),
          step_(scratch.step) {
        frames_.clear();
        pieces_.clear();
    }

    void build(MTextItemArray& root) {
        visit(root, {0, s_.size()}, 0);
        while (!frames_.empty()) {
            Frame& top = frames_.back();
            if (top.next == top.node->children.size()) {
                pieces_.resize(top.firstPiece);
                frames_.pop_back();
                continue;
            }
            const std::size_t i = top.next++;
            visit(top.node->children[i], pieces_[top.firstPiece + i], top.depth + 1);
        }
    }

  private:
    std::size_t closeOf(std::size_t open, std::size_t end) const {
        const std::size_t close = closeAt_[open];
        return close < end ? close : kNone;
    }

    // Splits `node`, whose source is s_[span]; a node that splits into groups is left for the
    // frame pushed here, any other gets its leaves now. The root (depth 0) keeps its own text.
    void visit(MTextItemArray& node, Span span, int depth) {
        const std::size_t firstPiece = pieces_.size();
        std::size_t begin = span.begin;
        std::size_t end = span.end;
        auto closing = [this](std::size_t open, std::size_t stop) { return closeOf(open, stop); };
        while (!splitStep(s_, begin, end, pieces_, closing)) {
        }
        const std::size_t count = pieces_.size() - firstPiece;
        if (count >= 2) {
            node.children.resize(count);
            for (MTextItemArray& child : node.children) child.kind = kGroupItem;
            frames_.push_back({&node, firstPiece, 0, depth});
            if (depth > 0 && (keepEveryText_ || depth <= kMaxTextDepth)) {
                node.text = displayText(s_, span);
            }
            return;
        }
        // Without a piece the text is empty or only nested empty groups ({}, {{}}, ...), which
        // reads as itself.
        const Span source = count == 1 ? pieces_[firstPiece] : span;
        pieces_.resize(firstPiece);
        addLeaves(node, source);
        if (depth > 0) node.text = displayText(s_, span);
    }

    void addLeaves(MTextItemArray& node, Span source) {
        // Each backslash ends at most one literal and starts at most one code.
        const std::u16string_view range = s_.substr(source.begin, source.end - source.begin);
        node.children.reserve(
            2 * static_cast<std::size_t>(std::count(range.begin(), range.end(), u'\\')) + 1);
        std::size_t at = source.begin;
        bool finished = false;
        while (!finished) {
            step_.clear();
            finished = peelStep(s_, at, source.end, step_);
            for (const Token& token : step_) {
                node.children.emplace_back(displayText(s_, token.span), token.kind);
            }
        }
    }

    const std::u16string_view s_;
    const std::vector<std::size_t>& closeAt_;
    const bool keepEveryText_;
    std::vector<Frame>& frames_;
    std::vector<Span>& pieces_;
    std::vector<Token>& step_;
};

}  // namespace

int splitBraceGroups(std::vector<Text>& pieces, Text& remaining) {
    std::u16string_view s = remaining;
    std::size_t begin = 0;
    std::size_t end = s.size();
    std::vector<Span> spans;
    bool finished = splitStep(s, begin, end, spans, [s](std::size_t open, std::size_t stop) {
        return walkToClose(s, open, stop);
    });
    for (Span span : spans) pieces.emplace_back(s.substr(span.begin, span.end - span.begin));
    if (begin != 0 || end != s.size()) remaining = Text(s.substr(begin, end - begin));
    return finished ? 1 : 0;
}

int peelFormatToken(std::vector<Text>& tokens, std::vector<std::int32_t>& kinds, Text& remaining) {
    std::u16string_view s = remaining;
    std::size_t begin = 0;
    std::vector<Token> peeled;
    bool finished = peelStep(s, begin, s.size(), peeled);
    for (const Token& token : peeled) {
        tokens.emplace_back(s.substr(token.span.begin, token.span.end - token.span.begin));
        kinds.push_back(token.kind);
    }
    if (begin != 0) remaining.erase(0, begin);
    return finished ? 1 : 0;
}

bool keepsEveryGroupText(std::u16string_view contents) {
    Text escaped(contents);
    escapeMText(escaped);
    return maxNesting(escaped) <= kFullTextDepth;
}

void parseMTextItem(MTextItemArray& item) {
    Text escaped = std::move(item.text);
    escapeMText(escaped);
    item.children.clear();
    Reused<Scratch> scratch;
    TreeBuilder(escaped, scratch.get()).build(item);
    scratch.get().release();
    item.text = std::move(escaped);
    unescapeMText(item.text);
}

}  // namespace tvr

#include "mtext/plain_text_renderer.h"

#include <algorithm>
#include <cstddef>
#include <string_view>

#include "mtext/work_list.h"

namespace tvr {
namespace {

struct Frame {
    const MTextItemArray* node;
    std::size_t next;
};

// Writes what the code \Snum<sep>den; shows at `out`: num followed by den; the separator is the
// first #, ^ or backslash after the code letter. Without a separator or a closing semicolon it
// shows nothing. Out of line, so that the common leaves are written without its frame.
[[gnu::noinline]] char16_t* writeStacked(char16_t* out, std::u16string_view text) {
    if (text.back() != u';') return out;
    // A plain walk: find_first_of with a set of three tests every unit against the set by a call.
    std::size_t sep = 2;
    while (sep < text.size() && text[sep] != u'\\' && text[sep] != u'#' && text[sep] != u'^') {
        ++sep;
    }
    if (sep == text.size()) return out;
    out = std::copy(text.begin() + 2, text.begin() + sep, out);
    return std::copy(text.begin() + sep + 1, text.end() - 1, out);
}

// What `leaf` shows, written at `out` (see writeShown).
char16_t* writeLeaf(char16_t* out, const MTextItemArray& leaf) {
    return writeShown(out, leaf.kind, leaf.text);
}

// Whether writeLeaf writes anything for `leaf`, a node without children that is no literal run:
// only a paragraph break, a non-breaking space or a stacked fraction can.
bool showsSomething(const MTextItemArray& leaf) {
    if (leaf.kind != kCodeItem || leaf.text.size() < 2) return false;
    const char16_t letter = leaf.text[1];
    return letter == u'P' || letter == u'~' || letter == u'S';
}

void appendLeaf(Text& out, const MTextItemArray& leaf) {
    // A literal run, the bulk of long contents, is appended as it is.
    if (leaf.kind == kTextItem) {
        out.append(leaf.text);
        return;
    }
    // Any other node shows no more than its text: a short one is written on the call stack.
    constexpr std::size_t kShortLeaf = 32;
    if (leaf.text.size() <= kShortLeaf) {
        char16_t shown[kShortLeaf];
        out.append(shown, static_cast<std::size_t>(writeLeaf(shown, leaf) - shown));
        return;
    }
    const std::size_t at = out.size();
    out.resize(at + leaf.text.size());
    out.resize(static_cast<std::size_t>(writeLeaf(out.data() + at, leaf) - out.data()));
}

// Appends the leaves under `item` in order, walking the tree with a stack of its own.
void appendSubtree(Text& out, const MTextItemArray& item) {
    // The walk's stack is the call's own: on the call stack for trees up to 64 deep, and on the
    // heap beyond that.
    WorkList<Frame, 64> stack;
    stack.push_back({&item, 0});
    while (!stack.empty()) {
        Frame& top = stack.back();
        if (top.next == top.node->children.size()) {
            stack.pop_back();
            continue;
        }
        const MTextItemArray& child = top.node->children[top.next++];
        if (child.children.empty()) {
            appendLeaf(out, child);
        } else {
            stack.push_back({&child, 0});
        }
    }
}

// Writes what the leaves of `item` show into out[0, room) when the tree is at most two levels
// deep and every leaf's text fits in the room left before it is written; returns the number of
// units written, or kNotWritten when the tree is deeper or does not fit.
constexpr std::size_t kNotWritten = std::u16string_view::npos;
std::size_t writeShallowTreeWithin(char16_t* out, std::size_t room, const MTextItemArray& item) {
    char16_t* const end = out + room;
    char16_t* at = out;
    const auto write = [&](const MTextItemArray& leaf) {
        if (!leaf.children.empty() || leaf.text.size() > static_cast<std::size_t>(end - at)) {
            return false;
        }
        // A literal run, the most common leaf, is copied here, and a code that shows nothing
        // (most of them) is passed over, without the call.
        if (leaf.kind == kTextItem) {
            at = std::copy(leaf.text.begin(), leaf.text.end(), at);
        } else if (showsSomething(leaf)) {
            at = writeLeaf(at, leaf);
        }
        return true;
    };
    if (item.children.empty())
        return write(item) ? static_cast<std::size_t>(at - out) : kNotWritten;
    for (const MTextItemArray& child : item.children) {
        if (child.children.empty()) {
            if (!write(child)) return kNotWritten;
            continue;
        }
        for (const MTextItemArray& leaf : child.children) {
            if (!write(leaf)) return kNotWritten;
        }
    }
    return static_cast<std::size_t>(at - out);
}

// The number of units that the leaves of `item` hold, at least as many as they show; or
// kDeepTree when the tree is more than two levels deep.
constexpr std::size_t kDeepTree = std::u16string_view::npos;
std::size_t shallowTreeUnits(const MTextItemArray& item) {
    if (item.children.empty()) return item.text.size();
    std::size_t units = 0;
    for (const MTextItemArray& child : item.children) {
        if (child.children.empty()) {
            units += child.text.size();
            continue;
        }
        for (const MTextItemArray& leaf : child.children) {
            if (!leaf.children.empty()) return kDeepTree;
            units += leaf.text.size();
        }
    }
    return units;
}

}  // namespace

char16_t* writeShown(char16_t* out, std::int32_t kind, std::u16string_view text) {
    if (kind == kTextItem) return std::copy(text.begin(), text.end(), out);
    if (kind != kCodeItem || text.size() < 2) return out;
    switch (text[1]) {
        case u'P':
            *out++ = u'\r';
            *out++ = u'\n';
            return out;
        case u'~':
            *out++ = u' ';
            return out;
        case u'S':
            return writeStacked(out, text);
        default:
            return out;
    }
}

Text renderPlainText(const MTextItemArray& item) {
    // Real labels are at most two levels of nodes under the root, and show short texts: their
    // leaves are written into a buffer on the call stack in one walk, and the result is made
    // from it at its size with one allocation.
    constexpr std::size_t kShortDisplay = 128;
    char16_t shortShown[kShortDisplay];
    const std::size_t written = writeShallowTreeWithin(shortShown, kShortDisplay, item);
    if (written != kNotWritten) return Text(shortShown, written);
    const std::size_t units = shallowTreeUnits(item);
    if (units != kDeepTree) {
        // Longer, as shallow: written into the result, made at that size (no leaf shows more
        // than its text, so every leaf fits in what is left of it), then cut to what was written.
        Text shown(units, u'\0');
        shown.resize(writeShallowTreeWithin(shown.data(), units, item));
        return shown;
    }
    // Deeper: a parsed tree shows no more than its text, so one allocation holds the result.
    Text out;
    out.reserve(item.text.size());
    appendSubtree(out, item);
    return out;
}

}  // namespace tvr

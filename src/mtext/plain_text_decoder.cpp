#include "mtext/plain_text_decoder.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <utility>
#include <vector>

#include "mtext/mtext_escape.h"
#include "mtext/mtext_scan.h"
#include "mtext/reused.h"

namespace tvr {
namespace {

using scan::kNone;
using scan::Span;

// Contents up to this length decode in working space on the call stack (about 4 KB); longer
// ones in lists reused from call to call (see reused.h).
constexpr std::size_t kShortContents = 128;

// The working space of one decoding of contents n units long: the escaped text and the brace
// partners (n entries each), the open braces (n) and the nodes still to visit (n + 1: they are
// disjoint ranges of the text, each empty one at a brace that no other covers).
struct Workspace {
    char16_t* escaped;
    std::size_t* closeAt;
    std::size_t* open;
    Span* pending;
};

// The reused lists of long contents, released after the call when they grew past kKeptCapacity.
struct Scratch {
    static constexpr std::size_t kKeptCapacity = 1024;

    Text escaped;
    std::vector<std::size_t> closeAt;
    std::vector<std::size_t> open;
    std::vector<Span> pending;

    Workspace reserve(std::size_t size) {
        scan::growTo(escaped, size);
        scan::growTo(closeAt, size);
        scan::growTo(open, size);
        scan::growTo(pending, size + 1);
        return {escaped.data(), closeAt.data(), open.data(), pending.data()};
    }

    void release() {
        const auto trim = [](auto& list) {
            if (list.capacity() > kKeptCapacity) std::exchange(list, {});
        };
        trim(escaped);
        trim(closeAt);
        trim(open);
        trim(pending);
    }
};

// The nodes still to visit, the next one last; big enough by the bound above.
struct PendingStack {
    Span* items;
    std::size_t size;

    void push_back(Span span) { items[size++] = span; }
};

// What a code shows, as renderPlainText shows the leaf, here read from the escaped text: the
// placeholder of an escaped backslash is a fraction separator, as the backslash that it becomes.
void appendCode(Text& out, std::u16string_view code) {
    switch (code[1]) {
        case u'P':
            out.append(u"\r\n");
            break;
        case u'~':
            out.push_back(u' ');
            break;
        case u'S': {
            constexpr char16_t kSeparators[] = {u'\\', kEscapedBackslash, u'#', u'^'};
            const std::size_t sep =
                code.find_first_of(std::u16string_view(kSeparators, std::size(kSeparators)), 2);
            if (sep == kNone || code.back() != u';') break;
            out.append(code.substr(2, sep - 2));
            out.append(code.substr(sep + 1, code.size() - sep - 2));
            break;
        }
        default:
            break;
    }
}

Text decode(std::u16string_view contents, Workspace work) {
    const scan::Escaped escaped = scan::escapeAndMatchBraces(contents.data(), contents.size(),
                                                             work.escaped, work.closeAt, work.open);
    const std::u16string_view s(work.escaped, escaped.length);
    const auto closeOf = [closeAt = work.closeAt](std::size_t open, std::size_t end) {
        const std::size_t close = closeAt[open];
        return close < end ? close : kNone;
    };

    // The display text is never longer than the escaped contents.
    Text out;
    out.reserve(s.size());
    const auto appendLeaf = [&out, s](Span span, std::int32_t kind) {
        const std::u16string_view token = s.substr(span.begin, span.end - span.begin);
        if (kind == kTextItem) {
            out.append(token);
        } else {
            appendCode(out, token);
        }
    };

    // A node that splits into groups is replaced by its pieces, any other writes its leaves, so
    // the leaves come out in the order of the tree.
    PendingStack pending{work.pending, 0};
    pending.push_back({0, s.size()});
    while (pending.size > 0) {
        const Span node = pending.items[--pending.size];
        const std::size_t firstPiece = pending.size;
        std::size_t begin = node.begin;
        std::size_t end = node.end;
        while (!scan::splitStep(s, begin, end, pending, closeOf)) {
        }
        const std::size_t count = pending.size - firstPiece;
        if (count >= 2) {
            std::reverse(pending.items + firstPiece, pending.items + pending.size);
            continue;
        }
        // Without a piece the text is empty or only nested empty groups, which reads as itself.
        const Span source = count == 1 ? pending.items[firstPiece] : node;
        pending.size = firstPiece;
        std::size_t at = source.begin;
        while (!scan::peelStep(s, at, source.end, appendLeaf)) {
        }
    }
    // Leaves show their texts in display form: the placeholders become their characters.
    if (escaped.placeholders) unescapeMText(out);
    return out;
}

}  // namespace

Text decodePlainText(std::u16string_view contents) {
    if (contents.size() <= kShortContents) {
        char16_t escaped[kShortContents];
        std::size_t closeAt[kShortContents];
        std::size_t open[kShortContents];
        Span pending[kShortContents + 1];
        return decode(contents, {escaped, closeAt, open, pending});
    }
    Reused<Scratch> reused;
    Scratch& scratch = reused.get();
    Text out = decode(contents, scratch.reserve(contents.size()));
    scratch.release();
    return out;
}

}  // namespace tvr

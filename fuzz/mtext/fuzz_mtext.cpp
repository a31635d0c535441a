// Fuzzes decoding (parse, then render) and number reduction. Each input byte is one code unit:
// ASCII as itself, so saved inputs read as contents; bytes from 0x80 stand for the non-ASCII
// units that matter (placeholders' neighbours, full-width digits and stops, CJK, surrogates).
// Checks the tree invariants, the escape's idempotence, that contents without backslashes,
// braces and placeholders render to themselves, the shape of every number reduction, and, for
// inputs short enough to recurse on, the whole tree against the recursive reading.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <string_view>
#include <vector>

#include "command/numeric_text.h"
#include "mtext/mtext_escape.h"
#include "mtext/mtext_item.h"
#include "mtext/mtext_parser.h"
#include "mtext/plain_text_renderer.h"
#include "reference_parser.h"
#include "tree_notation.h"

namespace {

using namespace tvr;

constexpr char16_t kHighUnits[] = {u'\xFF10', u'\xFF11', u'\xFF19', u'\xFF0E', u'\x3002',
                                   u'\x4E2D', u'\x6587', u'\xD800', u'\xDC00', u'\x00B2',
                                   u'\x0661', u'\xFFFF', u'\x0001', u'\x0002', u'\x0003'};

void check(bool condition) {
    if (!condition) std::abort();
}

bool isTwoCharacterCode(char16_t c) {
    return c == u'O' || c == u'o' || c == u'L' || c == u'l' || c == u'~' || c == u'P';
}

bool isSemicolonCode(char16_t c) {
    return c == u'A' || c == u'C' || c == u'F' || c == u'H' || c == u'Q' || c == u'W' ||
           c == u'f' || c == u'S';
}

void checkInvariants(const MTextItemArray& root) {
    std::vector<const MTextItemArray*> pending{&root};
    while (!pending.empty()) {
        const MTextItemArray& node = *pending.back();
        pending.pop_back();
        if (node.kind != kGroupItem) {
            check(node.children.empty());
        } else if (!node.children.empty()) {
            const bool groups = node.children.front().kind == kGroupItem;
            for (const MTextItemArray& child : node.children) {
                check((child.kind == kGroupItem) == groups);
                check(groups || child.kind == kTextItem || child.kind == kCodeItem);
                pending.push_back(&child);
            }
        }
        if (node.kind == kCodeItem) {
            const std::u16string_view code = node.text;
            check(code.size() >= 2 && code[0] == u'\\');
            if (isTwoCharacterCode(code[1])) {
                check(code.size() == 2);
            } else {
                check(isSemicolonCode(code[1]) && code.find(u';', 2) == code.size() - 1);
            }
        }
    }
}

void checkReduction(const Text& label) {
    Text text = label;
    const int decimals = extractNumericText(text);
    if (decimals < 0) {
        check(decimals == -1 && text == label);
        return;
    }
    check(!text.empty());
    const std::size_t point = text.find(u'.');
    for (std::size_t i = 0; i < text.size(); ++i) {
        check((text[i] >= u'0' && text[i] <= u'9') || i == point);
    }
    const std::size_t after = point == Text::npos ? 0 : text.size() - point - 1;
    check(static_cast<std::size_t>(decimals) == after && (point == Text::npos || after > 0));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Text contents;
    contents.reserve(size);
    bool plain = true;
    for (std::size_t i = 0; i < size; ++i) {
        const char16_t c =
            data[i] < 0x80 ? char16_t{data[i]} : kHighUnits[data[i] % std::size(kHighUnits)];
        plain = plain && c != u'\\' && c != u'{' && c != u'}' && c > u'\x03';
        contents.push_back(c);
    }

    Text escaped = contents;
    escapeMText(escaped);
    Text twice = escaped;
    escapeMText(twice);
    check(twice == escaped);

    MTextItemArray root(contents, kGroupItem);
    parseMTextItem(root);
    check(root.kind == kGroupItem);
    checkInvariants(root);
    const Text display = renderPlainText(root);
    if (plain) check(display == contents);
    check(decodeMText(contents) == display);

    if (size <= 512) {
        MTextItemArray expected(contents, kGroupItem);
        test::parseRecursively(expected);
        test::dropDeepGroupTexts(expected, contents);
        check(test::sameTree(root, expected));
    }

    checkReduction(display);
    checkReduction(contents);
    return 0;
}

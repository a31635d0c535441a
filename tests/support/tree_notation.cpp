/*
 * Turns item trees and UTF-16 texts into short readable strings for test expectations, and
 * compares two trees in full. Parsing a text, walking its tree and printing each leaf form one
 * chain, while the comparison stands apart and also sees the group texts that the notation leaves
 * out. Both walks keep their own stack on the heap, so nesting does not use up the call stack.
 */
#include "tree_notation.h"

#include <cstdio>
#include <utility>
#include <vector>

#include "mtext/mtext_parser.h"
#include "standin/utf.h"

namespace tvr::test {

std::string printable(std::u16string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] < 0xE000) {
            // Joins a surrogate pair and steps over its low half: D83D DE00 gives 10000 + F400 +
            // 200 = 1F600 (hex). A half without its partner goes on to appendUtf8 as it is.
            c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
        }
        if (c == u'\r') {
            out += "\\r";
        } else if (c == u'\n') {
            out += "\\n";
        } else if (c < 0x20) {
            char buffer[8];
            std::snprintf(buffer, sizeof buffer, "\\x%02X", static_cast<unsigned>(c));
            out += buffer;
        } else {
            standin::appendUtf8(out, c);
        }
    }
    return out;
}

std::string treeNotation(const MTextItemArray& item) {
    std::string out;
    struct Frame {
        const MTextItemArray* node;
        std::size_t next;
    };
    std::vector<Frame> stack{{&item, 0}};
    while (!stack.empty()) {
        Frame& top = stack.back();
        const MTextItemArray& node = *top.node;
        // True only on the first visit to a node, so "G[" is written once. A kGroupItem without
        // children passes the leaf test and is closed at once below, giving "G[]".
        if (top.next == 0) {
            if (node.children.empty() && node.kind != kGroupItem) {
                if (node.kind == kTextItem) {
                    out += "T ";
                } else if (node.kind == kCodeItem) {
                    out += "C ";
                } else {
                    out += '?';
                    out += std::to_string(node.kind);
                    out += ' ';
                }
                out += printable(node.text);
                stack.pop_back();
                continue;
            }
            out += "G[";
        }
        if (top.next == node.children.size()) {
            out += "]";
            stack.pop_back();
            continue;
        }
        if (top.next > 0) out += ", ";
        // The index moves on before the push, so the parent resumes at its next child. The push
        // may move the frames, so top must not be used after it.
        stack.push_back({&node.children[top.next++], 0});
    }
    return out;
}

std::string parsedTree(std::u16string_view contents) {
    MTextItemArray root(Text(contents), kGroupItem);
    parseMTextItem(root);
    return treeNotation(root);
}

bool sameTree(const MTextItemArray& a, const MTextItemArray& b) {
    std::vector<std::pair<const MTextItemArray*, const MTextItemArray*>> pending{{&a, &b}};
    while (!pending.empty()) {
        auto [x, y] = pending.back();
        pending.pop_back();
        // Equal child counts are settled here, before the loop indexes both lists with one i.
        if (x->text != y->text || x->kind != y->kind || x->children.size() != y->children.size())
            return false;
        for (std::size_t i = 0; i < x->children.size(); ++i)
            pending.emplace_back(&x->children[i], &y->children[i]);
    }
    return true;
}

}  // namespace tvr::test

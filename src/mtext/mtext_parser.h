// The MTEXT contents parser: brace groups and format codes into an MTextItemArray tree.
//
// Two step operations share one protocol: each consumes the front of `remaining`, appends what
// it peeled to the caller's lists, and returns 1 when finished (the caller discards what is
// left) or 0 when it must be called again with the same lists and remaining text. They expect
// escaped text (see mtext_escape.h): placeholders are never taken for braces or backslashes.
//
// Format codes are a backslash and a code letter (case matters): O o L l ~ P take two
// characters; A C F H Q W f S run up to and including the first semicolon after the letter.
// Nothing is ever an error: whatever cannot be read as a group or a code stays literal text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "mtext/mtext_item.h"
#include "mtext/text.h"

namespace tvr {

// Peels top-level brace groups: appends the text before the first group (when not empty), the
// group's inner text (also when empty), and leaves the rest after the group. A group that spans
// all of `remaining` is unwrapped and split at the same level. An unmatched left brace makes
// the whole remaining text one piece; a stray right brace is an ordinary character.
int splitBraceGroups(std::vector<Text>& pieces, Text& remaining);

// Peels one literal run (kTextItem) and the format code after it (kCodeItem), side by side in
// `tokens` and `kinds`. A backslash that starts no complete code (last character, no code
// letter, no semicolon where one is needed) makes all of `remaining` one literal token.
int peelFormatToken(std::vector<Text>& tokens, std::vector<std::int32_t>& kinds, Text& remaining);

// On the heap, where every node's text is a copy of its own, a group node that splits into
// further groups carries its source text in display form too, as every node does, though it is
// never shown: keeping it at every level costs the length of the contents times their nesting
// depth (x{x{x{...}}}). Contents whose braces nest at most kFullTextDepth deep keep every text,
// at a cost bounded by that factor; deeper contents keep such texts only down to kMaxTextDepth
// levels below the parsed item, so that decoding stays linear whatever the depth. In an arena,
// where the texts share one copy of the contents, every node keeps its text.
constexpr std::size_t kFullTextDepth = 64;
constexpr std::size_t kMaxTextDepth = 8;

// True when parseMTextItem keeps the text of every node for these (source) contents on the heap.
bool keepsEveryGroupText(std::u16string_view contents);

// Rebuilds `item` from the MTEXT contents in its `text`: its previous children are released, its
// text becomes the display form, and its kind is kept. A text that holds two or more brace
// pieces gets one kGroupItem child per piece, each parsed the same way; any other text gets
// kTextItem and kCodeItem leaves. Never fails.
//
// Time and memory are linear in the length of the contents and the call stack does not grow with
// the nesting. In an arena (item_arena.h) every text of the tree shares the units of the item's
// own text, which the tree then holds once; on the heap, see kFullTextDepth for the one text
// that very deep contents give up.
void parseMTextItem(MTextItemArray& item);

// The display text of MTEXT contents: what renderPlainText shows of the tree that parseMTextItem
// builds from them, read straight from the contents without making the tree. Its memory is the
// contents, their index and the display text, a few times the contents whatever their shape,
// where the tree holds tens of bytes for each of its nodes (and contents such as a{}a{}... or
// {{{...}}} give a node for every unit or two). Never fails.
Text decodeMText(Text contents);

}  // namespace tvr

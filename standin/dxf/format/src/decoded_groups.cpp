/*
 * Walks the groups of a drawing, held in one or several pieces of bytes, and gives string values
 * as UTF-8 text in place of their stored form. Each 0 group starts a record and resets the
 * record's state; a SECTION or MTEXT record is then read ahead from a copy of the current place,
 * which finds the codec or the joined contents before the walk reaches those groups. Values that
 * read the same either way are passed on unconverted.
 */
#include "dxf/decoded_groups.h"

#include <algorithm>

#include "dxf/document.h"
#include "standin/drawn_text.h"
#include "standin/text.h"
#include "standin/utf.h"

namespace dxf {
namespace {

constexpr std::size_t kNone = std::string_view::npos;
constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// Whether the host's reading of the value differs from its bytes: bytes beyond ASCII, or an
// escape it decodes, or, drawn, a %% code.
bool needsDecoding(std::string_view value, bool drawn) {
    const bool wide = std::any_of(value.begin(), value.end(),
                                  [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
    return wide || value.find("\\U+") != kNone || (drawn && value.find("%%") != kNone);
}

// MTEXT is not listed: next() tests it apart, because its group 3 is drawn as well as its group 1.
bool drawsGroupOne(std::string_view type) {
    return type == "TEXT" || type == "ATTRIB" || type == "ATTDEF" || type == "DIMENSION";
}

}  // namespace

DecodedGroups::Place::Place(std::span<const std::string_view> all)
    : pieces(all),
      piece(0),
      lexer(all.empty() ? std::string_view() : all[0],
            !all.empty() && all[0].starts_with(kUtf8Bom) ? kUtf8Bom.size() : 0, 1) {}

// Each piece has a lexer of its own, so a group cannot run over from one piece into the next.
// begin is an offset within the piece the group is found in, and a malformed group ends the walk
// even if pieces remain.
bool DecodedGroups::Place::next(Group& group, std::size_t& begin) {
    for (;;) {
        begin = lexer.offset();
        const GroupLexer::Outcome outcome = lexer.next(group);
        if (outcome == GroupLexer::Outcome::kGroup) return true;
        if (outcome == GroupLexer::Outcome::kMalformed || piece + 1 >= pieces.size()) return false;
        ++piece;
        lexer = GroupLexer(pieces[piece], 0, 1);
    }
}

DecodedGroups::DecodedGroups(std::string_view bytes, TextForm form)
    : DecodedGroups(std::span<const std::string_view>(&bytes, 1), form) {}

// at_ spans pieces_, not the caller's list: the constructor above passes a span over its own
// parameter, which is gone when it returns. The bytes themselves stay the caller's.
DecodedGroups::DecodedGroups(std::span<const std::string_view> pieces, TextForm form)
    : pieces_(pieces.begin(), pieces.end()), at_(pieces_), form_(form) {
    std::string ignored;
    codec_ = TextCodec::forDrawing("AC1009", {}, ignored);
}

bool DecodedGroups::next(DecodedGroup& group) {
    for (;;) {
        if (ended_) return false;
        std::size_t begin = 0;
        Group g;
        if (!at_.next(g, begin)) {
            ended_ = true;
            return false;
        }
        group = {g.code, g.value,
                 pieces_[at_.piece].substr(begin, at_.lexer.offset() - begin), false};
        if (g.code == 0) {
            beginRecord(standin::trimBlanks(g.value));
            return true;
        }
        // own_ is shown the non-string groups too, in order, as the OwnData in readMTextContents
        // is, so that both agree on which groups count.
        const bool own = own_.takes(g);
        if (valueKindOf(g.code) != ValueKind::kString) return true;
        if (own && contentsAt_ != kNone && (g.code == 3 || g.code == 1)) {
            // Pieces 3 "ab", 3 "cd", 1 "ef" come out as one group: the first two are skipped, and
            // the last group 1 carries "abcdef".
            if (at_.piece != contentsPiece_ || begin != contentsAt_) continue;
            decode(contents_, true, true, group);
            return true;
        }
        const bool drawn = own && ((g.code == 1 && drawsGroupOne(type_)) ||
                                   (type_ == "MTEXT" && (g.code == 1 || g.code == 3)));
        decode(g.value, type_ == "MTEXT" && drawn, drawn, group);
        return true;
    }
}

void DecodedGroups::beginRecord(std::string_view type) {
    type_ = type;
    own_ = OwnData();
    contentsAt_ = kNone;
    contents_.clear();
    if (type == "EOF") ended_ = true;
    if (type == "SECTION") readHeader();
    if (type == "MTEXT") readMTextContents();
}

void DecodedGroups::readHeader() {
    Place ahead = at_;
    std::string_view variable;
    std::string_view version = "AC1009";
    std::string_view codePage;
    bool header = false;
    std::size_t begin = 0;
    for (Group g; ahead.next(g, begin) && g.code != 0;) {
        // The section's name is the group 2 before the first group 9; a later group 2 is the value
        // of a variable.
        if (g.code == 2 && variable.empty()) header = standin::trimBlanks(g.value) == "HEADER";
        if (g.code == 9) {
            variable = standin::trimBlanks(g.value);
        } else if (variable == "$ACADVER" && g.code == 1) {
            version = standin::trimBlanks(g.value);
        } else if (variable == "$DWGCODEPAGE" && g.code == 3) {
            codePage = standin::trimBlanks(g.value);
        }
    }
    if (!header) return;
    std::string ignored;  // the host's reader has said it
    codec_ = TextCodec::forDrawing(version, codePage, ignored);
}

void DecodedGroups::readMTextContents() {
    Place ahead = at_;
    OwnData own;
    std::size_t lastOne = kNone;
    std::string_view one;
    int pieces = 0;
    for (;;) {
        std::size_t begin = 0;
        Group g;
        if (!ahead.next(g, begin) || g.code == 0) break;
        if (!own.takes(g) || (g.code != 1 && g.code != 3)) continue;
        ++pieces;
        if (g.code == 3) contents_ += g.value;
        if (g.code == 1) {
            lastOne = begin;
            contentsPiece_ = ahead.piece;
            one = g.value;
        }
    }
    // Contents in one group 1 are read as any other value.
    if (lastOne == kNone || pieces == 1) {
        contents_.clear();
        return;
    }
    // The last group 1 closes the contents, wherever it stands among the group 3 pieces.
    contents_ += one;
    contentsAt_ = lastOne;
}

void DecodedGroups::decode(std::string_view bytes, bool mtext, bool drawn, DecodedGroup& group) {
    drawn = drawn && form_ == TextForm::kDrawn;
    if (!needsDecoding(bytes, drawn)) {
        // Unchanged, except MTEXT's contents when they were joined from pieces.
        if (bytes.data() == contents_.data()) {
            value_.assign(bytes);
            group.value = value_;
            group.decoded = true;
        }
        return;
    }
    std::u16string text = codec_.decode(bytes, mtext);
    if (drawn) text = standin::drawnText(text);
    if (form_ == TextForm::kDrawn) {
        for (char16_t& c : text) {
            // In the drawn form a control character left in the converted text, such as a tab,
            // counts as a blank.
            if (c < 0x20) c = u' ';
        }
    }
    value_ = standin::toUtf8(text);
    group.value = value_;
    group.decoded = true;
}

}  // namespace dxf

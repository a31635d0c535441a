#include "dxf/decoded_groups.h"

#include <algorithm>

#include "dxf/document.h"
#include "standin/drawn_text.h"
#include "standin/text.h"
#include "standin/utf.h"

namespace dxf {
namespace {

constexpr std::size_t kNone = std::string_view::npos;

// Whether the host's reading of the value differs from its bytes: bytes beyond ASCII, or an
// escape it decodes, or, drawn, a %% code.
bool needsDecoding(std::string_view value, bool drawn) {
    const bool wide = std::any_of(value.begin(), value.end(),
                                  [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
    return wide || value.find("\\U+") != kNone || (drawn && value.find("%%") != kNone);
}

bool drawsGroupOne(std::string_view type) {
    return type == "TEXT" || type == "ATTRIB" || type == "ATTDEF" || type == "DIMENSION";
}

}  // namespace

DecodedGroups::DecodedGroups(std::string_view bytes, std::size_t begin, TextForm form)
    : bytes_(bytes), lexer_(bytes, begin, 1), form_(form) {
    std::string ignored;
    codec_ = TextCodec::forDrawing("AC1009", {}, ignored);
}

bool DecodedGroups::next(DecodedGroup& group) {
    for (;;) {
        if (ended_) return false;
        const std::size_t begin = lexer_.offset();
        Group g;
        if (lexer_.next(g) != GroupLexer::Outcome::kGroup) {
            ended_ = true;
            return false;
        }
        group = {g.code, g.value, bytes_.substr(begin, lexer_.offset() - begin), false};
        if (g.code == 0) {
            beginRecord(standin::trimBlanks(g.value));
            return true;
        }
        const bool own = own_.takes(g);
        if (valueKindOf(g.code) != ValueKind::kString) return true;
        if (own && contentsAt_ != kNone && (g.code == 3 || g.code == 1)) {
            if (begin != contentsAt_) continue;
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
    GroupLexer ahead = lexer_;
    std::string_view variable;
    std::string_view version = "AC1009";
    std::string_view codePage;
    bool header = false;
    for (Group g; ahead.next(g) == GroupLexer::Outcome::kGroup && g.code != 0;) {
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
    GroupLexer ahead = lexer_;
    OwnData own;
    std::size_t lastOne = kNone;
    std::string_view one;
    int pieces = 0;
    for (;;) {
        const std::size_t begin = ahead.offset();
        Group g;
        if (ahead.next(g) != GroupLexer::Outcome::kGroup || g.code == 0) break;
        if (!own.takes(g) || (g.code != 1 && g.code != 3)) continue;
        ++pieces;
        if (g.code == 3) contents_ += g.value;
        if (g.code == 1) {
            lastOne = begin;
            one = g.value;
        }
    }
    // Contents in one group 1 are read as any other value.
    if (lastOne == kNone || pieces == 1) {
        contents_.clear();
        return;
    }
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
            if (c < 0x20) c = u' ';
        }
    }
    value_ = standin::toUtf8(text);
    group.value = value_;
    group.decoded = true;
}

}  // namespace dxf

// A drawing's groups with their text values as the host reads them, in UTF-8: the one decoding
// of a drawing's texts, for whatever hands them on (the page's copy of the drawing, a listing).
//
// The encoding is the drawing's own, from its HEADER as the host's reader takes it ($ACADVER,
// $DWGCODEPAGE; text_codec.h), and applies from the HEADER's record on. Every value of a string
// code (valueKindOf) is decoded with it, \U+XXXX escapes included. An MTEXT's contents, which
// its own groups 3 and its group 1 hold in pieces, are decoded joined, as the host joins them,
// and come whole as the record's last own group 1 (own_data.h); its other own groups 3 and 1
// are not given. Every other group comes as it is.
//
// TextForm::kDrawn gives the texts that labels and dimensions draw (group 1 of TEXT, ATTRIB,
// ATTDEF and DIMENSION, MTEXT's contents) as drawn (standin/drawn_text.h), and every value without
// control characters (each becomes a space), so that it can be written as a DXF line again.
//
// A walk holds one decoded value at a time: the largest value's size a few times over.
//
// The bytes may come in pieces (dxf::writeDrawingPieces's), each of whole groups.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "dxf/group_lexer.h"
#include "dxf/own_data.h"
#include "dxf/text_codec.h"

namespace dxf {

enum class TextForm { kStored, kDrawn };

struct DecodedGroup {
    int code = 0;
    // UTF-8. It views the walk's bytes when `decoded` is false, otherwise the walk's own buffer,
    // until the next call of next().
    std::string_view value;
    // The group's two lines in the walk's bytes, their line endings included (for MTEXT's
    // contents, those of its last own group 1), in the piece segment() names.
    std::string_view lines;
    bool decoded = false;  // value is not the bytes' value
};

class DecodedGroups {
  public:
    // The groups of a drawing's bytes that a Document has checked (a byte order mark at the
    // start is passed over), in one piece or in several. The bytes must outlive the walk.
    DecodedGroups(std::string_view bytes, TextForm form);
    DecodedGroups(std::span<const std::string_view> pieces, TextForm form);
    // A walk's place views its own list of the pieces.
    DecodedGroups(const DecodedGroups&) = delete;
    DecodedGroups& operator=(const DecodedGroups&) = delete;

    // The next group; false after 0/EOF, or where the bytes hold no further group.
    bool next(DecodedGroup& group);
    // The piece the next group is in (or the last group was, after the end), and where in it
    // that group begins; after 0/EOF, where the bytes after it (the trailer) begin.
    std::size_t segment() const { return at_.piece; }
    std::size_t offset() const { return at_.lexer.offset(); }

  private:
    // Where a walk is: a piece and a lexer on it.
    struct Place {
        std::span<const std::string_view> pieces;
        std::size_t piece;
        GroupLexer lexer;

        explicit Place(std::span<const std::string_view> all);
        // The next group, on to the next piece at a piece's end; `begin` is where it begins in
        // its piece.
        bool next(Group& group, std::size_t& begin);
    };

    // At a record's code 0: reads ahead what its groups must be decoded with.
    void beginRecord(std::string_view type);
    void readHeader();
    void readMTextContents();
    // The value of a string code, decoded where it needs to be.
    void decode(std::string_view bytes, bool mtext, bool drawn, DecodedGroup& group);

    std::vector<std::string_view> pieces_;
    Place at_;
    TextForm form_;
    TextCodec codec_;
    bool ended_ = false;
    std::string_view type_;  // the record's type, its code 0 value without blanks
    OwnData own_;
    // MTEXT: where the record's last own group 1 is (its piece and offset), or npos when its
    // contents are not in pieces, and its own groups 3 and that group 1 joined.
    std::size_t contentsPiece_ = 0;
    std::size_t contentsAt_ = std::string_view::npos;
    std::string contents_;
    std::string value_;  // the last decoded value
};

}  // namespace dxf

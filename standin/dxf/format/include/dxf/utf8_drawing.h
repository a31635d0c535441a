// A drawing's DXF file as a viewer reads it: every text value in UTF-8 and as drawn
// (decoded_groups.h, TextForm::kDrawn), every other byte as it is, so that a viewer draws
// what the host reads, whatever the release and code page the drawing was saved in, without
// decoding escapes or code pages itself. The file's header still names its own code page.
//
// It is made a piece at a time, never whole: a piece is about kPieceSize bytes, more where one
// group is longer.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "dxf/decoded_groups.h"

namespace dxf {

class Utf8Drawing {
  public:
    static constexpr std::size_t kPieceSize = std::size_t{64} * 1024;

    // The file's bytes, checked by a Document, whole or in pieces of whole groups (as
    // writeDrawingPieces gives them); they must outlive this.
    explicit Utf8Drawing(std::string_view bytes);
    explicit Utf8Drawing(std::span<const std::string_view> pieces);

    // The next piece, valid until the next call; empty once the whole file has been given.
    std::string_view next();
    // How far the file's bytes are done with: the pieces before `piece`, and that piece's bytes
    // before `offset`, are in what next() has given.
    struct Position {
        std::size_t piece;
        std::size_t offset;
    };
    Position done() const { return {piece_, copied_}; }

  private:
    // Gives the unchanged bytes of the run, [copied_, runEnd_) of the source piece source_.
    void copyRun();

    std::vector<std::string_view> source_;
    DecodedGroups groups_;
    std::size_t piece_ = 0;  // the source piece the run is in
    std::size_t copied_ = 0;
    std::size_t runEnd_;
    bool ended_ = false;
    std::string out_;
};

// The whole of it, for drawings that are small anyway (the labels a step added).
std::string utf8DrawingOf(std::string_view bytes);

}  // namespace dxf

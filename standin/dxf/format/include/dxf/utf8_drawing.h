// A drawing's DXF file as a viewer reads it: every text value in UTF-8 and as drawn
// (decoded_groups.h, TextForm::kDrawn), every other byte as it is, so that a viewer draws
// what the host reads, whatever the release and code page the drawing was saved in, without
// decoding escapes or code pages itself. The file's header still names its own code page.
//
// It is made a piece at a time, never whole: a piece is about kPieceSize bytes, more where one
// group is longer.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "dxf/decoded_groups.h"

namespace dxf {

class Utf8Drawing {
  public:
    static constexpr std::size_t kPieceSize = std::size_t{64} * 1024;

    // The file's bytes, checked by a Document; they must outlive this.
    explicit Utf8Drawing(std::string_view bytes);

    // The next piece, valid until the next call; empty once the whole file has been given.
    std::string_view next();

  private:
    std::string_view bytes_;
    DecodedGroups groups_;
    std::size_t copied_;  // the bytes before this offset are given
    std::size_t runEnd_;  // the unchanged bytes from copied_ to here are yet to be given
    bool ended_ = false;
    std::string piece_;
};

// The whole of it, for drawings that are small anyway (the labels a step added).
std::string utf8DrawingOf(std::string_view bytes);

}  // namespace dxf

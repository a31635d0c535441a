/*
 * Rewrites a drawing piece by piece, replacing the values its group reader decoded and copying all
 * other bytes as they are. Unchanged bytes gather as the run from copied_ to runEnd_ in the
 * current source piece, and copyRun appends them at once when something interrupts the run.
 */
#include "dxf/utf8_drawing.h"

namespace dxf {
namespace {

// The line ending of a group's value line: none for a file's last line without one.
std::string_view endingOf(std::string_view lines) {
    if (lines.ends_with("\r\n")) return "\r\n";
    if (lines.ends_with('\n')) return "\n";
    return {};
}

}  // namespace

Utf8Drawing::Utf8Drawing(std::string_view bytes)
    : Utf8Drawing(std::span<const std::string_view>(&bytes, 1)) {}

Utf8Drawing::Utf8Drawing(std::span<const std::string_view> pieces)
    : source_(pieces.begin(), pieces.end()),
      groups_(source_, TextForm::kDrawn),
      runEnd_(groups_.offset()) {}

void Utf8Drawing::copyRun() {
    if (piece_ < source_.size()) out_.append(source_[piece_].substr(copied_, runEnd_ - copied_));
    copied_ = runEnd_;
}

// The view returned is of out_, which the next call clears, so it must be used before then.
std::string_view Utf8Drawing::next() {
    out_.clear();
    while (!ended_ && out_.size() + (runEnd_ - copied_) < kPieceSize) {
        DecodedGroup group;
        if (!groups_.next(group)) {
            // What is left, the bytes after 0/EOF, as it is.
            for (; piece_ < source_.size(); ++piece_, copied_ = 0) {
                runEnd_ = source_[piece_].size();
                copyRun();
            }
            ended_ = true;
            break;
        }
        // Offsets count from the start of a source piece, so the old piece's rest is copied before
        // they restart at 0.
        if (groups_.segment() != piece_) {
            runEnd_ = source_[piece_].size();
            copyRun();
            piece_ = groups_.segment();
            copied_ = runEnd_ = 0;
        }
        const std::string_view piece = source_[piece_];
        const auto begin = static_cast<std::size_t>(group.lines.data() - piece.data());
        if (begin != runEnd_) {
            // Groups not given (MTEXT's pieces) lie between.
            copyRun();
            copied_ = runEnd_ = begin;
        }
        runEnd_ = begin + group.lines.size();
        if (!group.decoded) continue;
        // The code line joins the run; the value's old line ending follows the new value.
        runEnd_ = begin + group.lines.find('\n') + 1;
        copyRun();
        out_ += group.value;
        out_ += endingOf(group.lines);
        copied_ = runEnd_ = begin + group.lines.size();
    }
    copyRun();
    return out_;
}

std::string utf8DrawingOf(std::string_view bytes) {
    std::string out;
    Utf8Drawing drawing(bytes);
    // An empty piece means the end.
    for (std::string_view piece = drawing.next(); !piece.empty(); piece = drawing.next()) {
        out += piece;
    }
    return out;
}

}  // namespace dxf

#include "dxf/utf8_drawing.h"

namespace dxf {
namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// The line ending of a group's value line: none for a file's last line without one.
std::string_view endingOf(std::string_view lines) {
    if (lines.ends_with("\r\n")) return "\r\n";
    if (lines.ends_with('\n')) return "\n";
    return {};
}

}  // namespace

Utf8Drawing::Utf8Drawing(std::string_view bytes)
    : bytes_(bytes),
      groups_(bytes, bytes.starts_with(kUtf8Bom) ? kUtf8Bom.size() : 0, TextForm::kDrawn),
      copied_(0),
      runEnd_(groups_.offset()) {}

std::string_view Utf8Drawing::next() {
    piece_.clear();
    // Unchanged groups are copied a run at a time: [copied_, runEnd_).
    const auto copyRun = [this] {
        piece_.append(bytes_.substr(copied_, runEnd_ - copied_));
        copied_ = runEnd_;
    };
    while (!ended_ && piece_.size() + (runEnd_ - copied_) < kPieceSize) {
        DecodedGroup group;
        if (!groups_.next(group)) {
            // The trailer, bytes after 0/EOF, as it is.
            runEnd_ = bytes_.size();
            ended_ = true;
            break;
        }
        const auto begin = static_cast<std::size_t>(group.lines.data() - bytes_.data());
        if (begin != runEnd_) {
            // Groups not given (MTEXT's pieces) lie between.
            copyRun();
            copied_ = runEnd_ = begin;
        }
        runEnd_ = begin + group.lines.size();
        if (!group.decoded) continue;
        runEnd_ = begin + group.lines.find('\n') + 1;
        copyRun();
        piece_ += group.value;
        piece_ += endingOf(group.lines);
        copied_ = runEnd_ = begin + group.lines.size();
    }
    copyRun();
    return piece_;
}

std::string utf8DrawingOf(std::string_view bytes) {
    std::string out;
    Utf8Drawing drawing(bytes);
    for (std::string_view piece = drawing.next(); !piece.empty(); piece = drawing.next()) {
        out += piece;
    }
    return out;
}

}  // namespace dxf

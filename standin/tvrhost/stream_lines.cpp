#include <streambuf>

#include "line_source.h"

namespace tvrhost {

SourceLine StreamLines::next(const std::string&, bool) {
    std::streambuf* buffer = in_.rdbuf();
    SourceLine line{SourceLine::Kind::Text, {}};
    for (;;) {
        int c = buffer == nullptr ? std::char_traits<char>::eof() : buffer->sbumpc();
        if (c == std::char_traits<char>::eof()) {
            in_.setstate(std::ios::eofbit);
            // A last line without its line feed still counts.
            if (line.text.empty() || skipping_) line.kind = SourceLine::Kind::End;
            return line;
        }
        if (c == '\n') {
            if (!skipping_) return line;
            skipping_ = false;
            continue;
        }
        if (skipping_) continue;
        if (line.text.size() == kMaxLineBytes) {
            // Asked again, the source goes on after the rest of this line.
            skipping_ = true;
            return {SourceLine::Kind::TooLong, {}};
        }
        line.text.push_back(static_cast<char>(c));
    }
}

}  // namespace tvrhost

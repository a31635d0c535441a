// Internal: the reader and the writer of drawings, with access to what Drawing records about
// its file.
#pragma once

#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "dxf/drawing.h"

namespace dxf {

// A drawing as bytes to write: pieces in order, viewing the document or `owned`.
struct DrawingBytes {
    std::vector<std::string_view> pieces;
    std::deque<std::string> owned;  // a deque: adding never moves the strings pieces view
};

struct DrawingBuilder {
    // `load` reads the document (Document::read or readFile) with the visitor it is given.
    static ReadResult read(
        const std::function<std::string(Document& out, const RecordVisitor& visit)>& load);
    // The empty string, or what cannot be written.
    static std::string write(const Drawing& drawing, DrawingBytes& out);
};

}  // namespace dxf

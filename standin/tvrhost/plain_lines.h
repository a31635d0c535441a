// The plain lines of a drawing's ENTITIES section, LINE and LWPOLYLINE records that are nothing
// but straight segments, as vertex arrays grouped by layer and colour, for the page to draw as they
// are (api/lines): most of a large road plan's entities, which the page's worker otherwise read
// from the DXF text and prepared one by one, and most of the time it took. The worker then reads
// the drawing without those records (withoutRecords).
//
// A record is taken only where the page's viewer would draw exactly its segments: a LINE, or an
// LWPOLYLINE without arcs (every bulge 0), closed or not; shown (group 60 absent or 0); with the
// default extrusion. Widths do not count (the viewer draws none). Every other record stays in the
// DXF, and so does everything in BLOCKS.
//
// The answer, little-endian: a 32-bit length, that many bytes of JSON
//   {"origin": [x, y], "bounds": [minX, minY, maxX, maxY],
//    "groups": [{"layer": NAME, "colorIndex": N or null, "color": RGB or null, "floats": N}...]}
// padding to a multiple of 8 bytes, then each group's segments in turn: `floats` 32-bit floats,
// x and y of each segment's two ends, relative to the origin (the first point; the viewer keeps
// its vertices so too). The layer's name is UTF-8; colorIndex is group 62 as written, color the
// true colour of group 420 (its low 24 bits) when it comes after any group 62, as the viewer's
// parser lets the later one decide.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "dxf/document.h"
#include "dxf/text_codec.h"
#include "page_channel.h"

namespace tvrhost {

struct PlainLines {
    std::string answer;
    // The records taken, [begin, end) in documentBytes (the document's bytes), in file order.
    std::vector<std::pair<std::size_t, std::size_t>> taken;
    std::string_view documentBytes;
};

// Reads the document's ENTITIES section; its pages leave memory again as it goes.
PlainLines plainLines(const dxf::Document& document, const dxf::TextCodec& codec);

// The drawing's bytes without the records taken, for the page's worker. Shares `whole`'s owner,
// which must hold the document's bytes.
DrawingBytes withoutRecords(const DrawingBytes& whole, const PlainLines& lines);

}  // namespace tvrhost

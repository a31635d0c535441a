/*
 * Reads the ENTITIES section once, group by group, turning straight LINE and LWPOLYLINE records
 * into float arrays per layer and colour, then packs these behind a JSON header. A LineRecord
 * gathers one record's groups, and at the next group 0 or the section's end it yields segments or
 * nothing. Only a record with segments has its vertices stored and its byte range noted, so it is
 * either in the answer or left to the DXF. withoutRecords then cuts those ranges from the written
 * drawing, relying on their file order and on the same document bytes.
 */
#include "plain_lines.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <tuple>

#include "standin/text.h"
#include "standin/utf.h"

namespace tvrhost {

static_assert(std::endian::native == std::endian::little,
              "the answer is written as the machine holds the numbers");

namespace {

using nlohmann::json;

std::string_view trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::optional<double> real(std::string_view text) {
    double value = 0;
    if (!standin::parseFiniteReal(trimmed(text), value)) return std::nullopt;
    return value;
}

// The whole trimmed text must be the number: "7 " gives 7, while "7x", "+7" and an empty text give
// nothing.
std::optional<long long> integer(std::string_view text) {
    text = trimmed(text);
    long long value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// One record's groups as far as a plain line needs them.
struct LineRecord {
    bool polyline = false;
    bool plain = true;  // nothing seen that the viewer would draw otherwise
    bool layered = false;  // a group 8: without one the viewer draws the record black
    std::string_view layer = "0";
    std::optional<long long> colorIndex;
    // Set together with colorIndex when group 420 follows 62; both are part of the key, so such
    // records form a group of their own.
    std::optional<long long> color;  // after any group 62
    bool closed = false;
    std::vector<double> points;  // x, y of each vertex (a LINE's two ends)
    std::optional<double> endX, endY;
    double extrusion[3] = {0, 0, 1};

    void take(const dxf::Group& group) {
        // Once plain is false it stays so, which lets the cases below assign it outright without
        // reviving a rejected record.
        if (!plain) return;
        const int code = group.code;
        std::optional<double> number;
        switch (code) {
            case 8:
                layer = group.value;
                layered = true;
                return;
            case 62:
                colorIndex = integer(group.value);
                // Drops a true colour read earlier: 420 then 62 leaves only the index, 62 then 420
                // keeps both.
                color.reset();
                plain = colorIndex.has_value();
                return;
            case 420:
                if (std::optional<long long> rgb = integer(group.value)) {
                    color = *rgb & 0xFFFFFF;
                } else {
                    plain = false;
                }
                return;
            case 60:
                // Unreadable text gives an empty optional, which never equals 0, so the record is
                // left to the DXF as a hidden one is.
                plain = integer(group.value) == 0;
                return;
            case 70:
                if (polyline) {
                    std::optional<long long> flags = integer(group.value);
                    plain = flags.has_value();
                    // Bit 1 closes the polyline whatever other bits are set: 129 is 128 + 1, so
                    // closed.
                    closed = flags && (*flags & 1) != 0;
                }
                return;
            case 42:
                // A bulge that is not 0 or not readable rejects the record, and so does any group
                // 42 on a LINE.
                plain = polyline && real(group.value) == 0.0;
                return;
            case 10:
            case 20:
            case 11:
            case 21:
            case 210:
            case 220:
            case 230:
                number = real(group.value);
                if (!number) {
                    plain = false;
                    return;
                }
                break;
            default:
                return;
        }
        if (code == 10) points.push_back(*number);
        if (code == 20) {
            // A y before its x would pair the wrong numbers.
            if (points.size() % 2 != 1) plain = false;
            points.push_back(*number);
        }
        if (code == 11) endX = number;
        if (code == 21) endY = number;
        // Only 210, 220 and 230 get here with a code this high, and they map to indexes 0, 1 and
        // 2.
        if (code >= 210) extrusion[(code - 210) / 10] = *number;
    }

    // The segments, as pairs of points; nothing when the record is not plain after all.
    std::optional<std::vector<double>> segments() {
        if (!plain || !layered || extrusion[0] != 0 || extrusion[1] != 0 || extrusion[2] != 1 ||
            points.size() % 2 != 0) {
            return std::nullopt;
        }
        std::vector<double> out;
        if (!polyline) {
            // A LINE needs exactly one start point and both end coordinates; a missing one is not
            // taken as 0.
            if (points.size() != 2 || !endX || !endY) return std::nullopt;
            out = {points[0], points[1], *endX, *endY};
            return out;
        }
        const std::size_t n = points.size() / 2;
        // An open polyline of n vertices gives n - 1 segments. A closed one of 4 gives 4, the last
        // wrapping from vertex 3 to 0. Two vertices give one segment even when closed, since the
        // way back would repeat it; none or one give an empty list, which finish leaves in the
        // DXF.
        for (std::size_t i = 0; i + 1 < n + (closed && n > 2 ? 1 : 0); ++i) {
            const std::size_t k = (i + 1) % n;
            out.insert(out.end(), {points[2 * i], points[2 * i + 1], points[2 * k],
                                   points[2 * k + 1]});
        }
        return out;
    }
};

struct GroupKey {
    std::string layer;
    std::optional<long long> colorIndex;
    std::optional<long long> color;
    bool operator<(const GroupKey& other) const {
        return std::tie(layer, colorIndex, color) <
               std::tie(other.layer, other.colorIndex, other.color);
    }
};

}  // namespace

PlainLines plainLines(const dxf::Document& document, const dxf::TextCodec& codec) {
    PlainLines out;
    out.documentBytes = document.bytes();
    const dxf::Section* section = document.section("ENTITIES");
    if (section == nullptr) return out;
    const std::string_view bytes = document.bytes();
    const std::size_t sectionBegin = section->begin;
    dxf::GroupCursor cursor(bytes.substr(sectionBegin, section->endsecBegin - sectionBegin), 1);

    // Ordered by key and unchanged after reading, so the header and the float data below list the
    // groups in the same order.
    std::map<GroupKey, std::vector<float>> groups;
    std::map<std::string_view, std::string> layerNames;  // as stored, as UTF-8
    std::optional<double> originX, originY;
    double bounds[4] = {0, 0, 0, 0};
    std::size_t released = 0;

    std::optional<LineRecord> record;
    std::size_t recordBegin = 0;
    // Closes the record begun at recordBegin; `end` is the offset where the next record or the
    // ENDSEC starts.
    const auto finish = [&](std::size_t end) {
        if (!record) return;
        std::optional<std::vector<double>> segments = record->segments();
        if (!segments || segments->empty()) return;
        auto named = layerNames.find(record->layer);
        if (named == layerNames.end()) {
            named = layerNames
                        .emplace(record->layer,
                                 standin::toUtf8(codec.decode(record->layer, false)))
                        .first;
        }
        std::vector<float>& floats =
            groups[GroupKey{named->second, record->colorIndex, record->color}];
        for (std::size_t i = 0; i < segments->size(); i += 2) {
            const double x = (*segments)[i], y = (*segments)[i + 1];
            if (!originX) {
                originX = x;
                originY = y;
                bounds[0] = bounds[2] = x;
                bounds[1] = bounds[3] = y;
            }
            bounds[0] = std::min(bounds[0], x);
            bounds[1] = std::min(bounds[1], y);
            bounds[2] = std::max(bounds[2], x);
            bounds[3] = std::max(bounds[3], y);
            // Subtracted as doubles before narrowing: a float near 4000000 steps by 0.25 and would
            // lose the 0.1 of 4000000.1, but keeps it as an offset from a nearby origin.
            floats.push_back(static_cast<float>(x - *originX));
            floats.push_back(static_cast<float>(y - *originY));
        }
        out.taken.emplace_back(recordBegin, end);
    };

    dxf::Group group;
    for (;;) {
        // Taken before next() moves the cursor, so it is where the group itself begins: the end of
        // one record and the start of the following.
        const std::size_t at = sectionBegin + cursor.offset();
        if (!cursor.next(group)) break;
        if (group.code != 0) {
            if (record) record->take(group);
            continue;
        }
        finish(at);
        record.reset();
        recordBegin = at;
        if (group.value == "LINE" || group.value == "LWPOLYLINE") {
            record.emplace();
            record->polyline = group.value == "LWPOLYLINE";
        }
        // The section's pages read so far are not read again.
        if (at - released > (std::size_t{4} << 20)) {
            dxf::releaseBytes(document.mapping(), bytes, bytes.substr(released, at - released));
            released = at;
        }
    }
    // No group 0 follows the last record inside the section's view, so it is closed here.
    finish(section->endsecBegin);
    dxf::releaseBytes(document.mapping(), bytes, bytes.substr(released));

    json header{{"origin", originX ? json::array({*originX, *originY}) : json(nullptr)},
                {"bounds", originX ? json::array({bounds[0], bounds[1], bounds[2], bounds[3]})
                                   : json(nullptr)},
                {"groups", json::array()}};
    std::size_t floatCount = 0;
    for (const auto& [key, floats] : groups) {
        header["groups"].push_back(
            {{"layer", key.layer},
             {"colorIndex", key.colorIndex ? json(*key.colorIndex) : json(nullptr)},
             {"color", key.color ? json(*key.color) : json(nullptr)},
             {"floats", floats.size()}});
        floatCount += floats.size();
    }
    // Invalid UTF-8 in a layer name is replaced; the default handler would throw.
    const std::string text = header.dump(-1, ' ', false, json::error_handler_t::replace);
    const auto length = static_cast<std::uint32_t>(text.size());
    std::size_t dataBegin = sizeof length + text.size();
    // With 101 bytes of text, 4 + 101 = 105 leaves 1 over, so 7 are added to reach 112. The outer
    // remainder adds nothing when the size already fits. The length field counts the text without
    // this padding.
    dataBegin += (8 - dataBegin % 8) % 8;
    out.answer.assign(dataBegin + floatCount * sizeof(float), ' ');
    std::memcpy(out.answer.data(), &length, sizeof length);
    std::memcpy(out.answer.data() + sizeof length, text.data(), text.size());
    std::size_t at = dataBegin;
    for (const auto& [key, floats] : groups) {
        std::memcpy(out.answer.data() + at, floats.data(), floats.size() * sizeof(float));
        at += floats.size() * sizeof(float);
    }
    return out;
}

DrawingBytes withoutRecords(const DrawingBytes& whole, const PlainLines& lines) {
    const std::string_view documentBytes = lines.documentBytes;
    const auto& taken = lines.taken;
    DrawingBytes out{{}, whole.owner, whole.sent};
    // Compared as integers because a piece may lie in another buffer, where pointer arithmetic
    // against the document would be undefined. A piece outside the document is passed on whole.
    const auto first = reinterpret_cast<std::uintptr_t>(documentBytes.data());
    // Moves only forward across pieces, so those viewing the document must come in file order.
    auto next = taken.begin();
    for (std::string_view piece : whole.pieces) {
        const auto at = reinterpret_cast<std::uintptr_t>(piece.data());
        if (at < first || at + piece.size() > first + documentBytes.size()) {
            out.pieces.push_back(piece);
            continue;
        }
        // The piece's offsets in the document, and the records taken from it.
        std::size_t begin = at - first;
        const std::size_t end = begin + piece.size();
        while (next != taken.end() && next->second <= begin) ++next;
        // With records [100, 180) and [200, 260), a piece [50, 240) yields [50, 100) and [180,
        // 200).
        for (; next != taken.end() && next->first < end; ++next) {
            if (next->first > begin) out.pieces.push_back(documentBytes.substr(begin, next->first - begin));
            begin = std::max(begin, next->second);
            // The record runs on into a later piece, so `next` stays on it: a following piece
            // [240, 300) then starts at 260.
            if (next->second > end) break;
        }
        if (begin < end) out.pieces.push_back(documentBytes.substr(begin, end - begin));
    }
    return out;
}

}  // namespace tvrhost

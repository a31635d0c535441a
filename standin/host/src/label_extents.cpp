#include "standin/label_extents.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "standin/drawn_text.h"
#include "standin/inspect.h"

namespace standin {
namespace {

// Rough advance of one code unit, in text heights: narrow for ASCII, square for the rest
// (CJK and other wide scripts).
double advance(char16_t c) { return c < 0x80 ? 0.7 : 1.0; }

double advanceOf(std::u16string_view text) {
    double width = 0;
    for (char16_t c : text) width += advance(c);
    return width;
}

struct MTextShape {
    int lines = 1;
    double longest = 0;  // in text heights
};

// Skips format codes well enough to size the label: codes with an argument end at ';',
// toggles are two characters, \P breaks the line, braces are dropped.
MTextShape shapeOf(std::u16string_view contents) {
    MTextShape shape;
    double line = 0;
    for (std::size_t i = 0; i < contents.size(); ++i) {
        char16_t c = contents[i];
        if (c == u'{' || c == u'}') continue;
        if (c != u'\\' || i + 1 >= contents.size()) {
            line += advance(c);
            continue;
        }
        char16_t code = contents[++i];
        if (code == u'P') {
            shape.longest = std::max(shape.longest, line);
            line = 0;
            ++shape.lines;
        } else if (std::u16string_view(u"fFHCcTQWApS").find(code) != std::u16string_view::npos) {
            std::size_t end = contents.find(u';', i);
            if (code == u'S' && end != std::u16string_view::npos) {
                line += advanceOf(contents.substr(i + 1, end - i - 1)) / 2;
            }
            i = end == std::u16string_view::npos ? contents.size() : end;
        } else if (std::u16string_view(u"LlOoKkX").find(code) == std::u16string_view::npos) {
            line += advance(code);  // an escaped character such as \\ \{ \} \~
        }
    }
    shape.longest = std::max(shape.longest, line);
    return shape;
}

// A rectangle spanning x0 and x1, y0 and y1 (in either order) in a frame at origin turned by
// angle, in world space, with its pick region `margin` wider on every side.
LabelOutline frameRectangle(const AcGePoint3d& origin, double angle, double x0, double x1,
                            double y0, double y1, double margin) {
    double c = std::cos(angle), s = std::sin(angle);
    auto rectangle = [&](double left, double right, double bottom, double top) {
        auto world = [&](double x, double y) {
            return AcGePoint3d(origin.x + x * c - y * s, origin.y + x * s + y * c, origin.z);
        };
        return Quad{world(left, bottom), world(right, bottom), world(right, top), world(left, top)};
    };
    double left = std::min(x0, x1), right = std::max(x0, x1);
    double bottom = std::min(y0, y1), top = std::max(y0, y1);
    margin = std::abs(margin);
    return {rectangle(left, right, bottom, top),
            rectangle(left - margin, right + margin, bottom - margin, top + margin)};
}

LabelOutline textOutline(const AcDbText& text) {
    double h = text.height();
    double width = advanceOf(drawnText(standin::text(text))) * h * text.widthFactor();
    // Glyphs reach from a quarter height below the baseline to one height above it.
    double below = 0.25 * h, above = h;
    AcDb::TextHorzMode horizontal = text.horizontalMode();
    AcDb::TextVertMode vertical = text.verticalMode();
    if (horizontal == AcDb::kTextAlign || horizontal == AcDb::kTextFit) {
        // Stretched between the position and the alignment point, on the baseline.
        AcGeVector3d along = text.alignmentPoint() - text.position();
        double length = std::hypot(along.x, along.y);
        if (length > 0) {
            return frameRectangle(text.position(), std::atan2(along.y, along.x), 0, length, -below,
                                  above, 0.1 * h);
        }
        return frameRectangle(text.position(), text.rotation(), 0, width, -below, above, 0.1 * h);
    }
    AcGePoint3d anchor = text.isDefaultAlignment() ? text.position() : text.alignmentPoint();
    double x0 = horizontal == AcDb::kTextCenter || horizontal == AcDb::kTextMid ? -width / 2
                : horizontal == AcDb::kTextRight                                ? -width
                                                                                : 0;
    double shift = 0;
    if (horizontal == AcDb::kTextMid || vertical == AcDb::kTextVertMid) {
        shift = -(above - below) / 2;
    } else if (vertical == AcDb::kTextBottom) {
        shift = below;
    } else if (vertical == AcDb::kTextTop) {
        shift = -above;
    }
    return frameRectangle(anchor, text.rotation(), x0, x0 + width, shift - below, shift + above,
                          0.1 * h);
}

LabelOutline mtextOutline(const AcDbMText& mtext) {
    double h = mtext.textHeight();
    MTextShape shape = shapeOf(drawnText(standin::contents(mtext)));
    double width = mtext.width() > 0 ? mtext.width() : shape.longest * h;
    double height = shape.lines * h + (shape.lines - 1) * (2.0 / 3.0) * h;
    int attachment = mtext.attachment() - 1;  // 0..8: row by row from the top left
    int column = attachment % 3, row = attachment / 3;
    double x0 = -width * column / 2.0;
    double y1 = height * row / 2.0;
    AcGeVector3d direction = mtext.direction();
    return frameRectangle(mtext.location(), std::atan2(direction.y, direction.x), x0, x0 + width,
                          y1 - height, y1, 0.1 * h);
}

}  // namespace

std::optional<LabelOutline> labelOutline(const AcDbEntity& entity) {
    if (const AcDbMText* mtext = AcDbMText::cast(&entity)) return mtextOutline(*mtext);
    if (const AcDbText* text = AcDbText::cast(&entity)) return textOutline(*text);
    return std::nullopt;
}

bool quadHolds(const Quad& quad, const AcGePoint3d& point) {
    // On the same side of every edge (an edge of no length, or one through the point, tells
    // nothing), and within the corners' bounds, which is all a quadrilateral of no area, a
    // line or a point, holds of its line.
    double xMin = quad[0].x, xMax = quad[0].x, yMin = quad[0].y, yMax = quad[0].y;
    for (const AcGePoint3d& corner : quad) {
        xMin = std::min(xMin, corner.x), xMax = std::max(xMax, corner.x);
        yMin = std::min(yMin, corner.y), yMax = std::max(yMax, corner.y);
    }
    if (point.x < xMin || point.x > xMax || point.y < yMin || point.y > yMax) return false;
    bool left = false, right = false;
    for (std::size_t i = 0; i < 4; ++i) {
        const AcGePoint3d& a = quad[i];
        const AcGePoint3d& b = quad[(i + 1) % 4];
        double cross = (b.x - a.x) * (point.y - a.y) - (b.y - a.y) * (point.x - a.x);
        left = left || cross > 0;
        right = right || cross < 0;
    }
    return !(left && right);
}

bool outlineHolds(const LabelOutline& outline, const AcGePoint3d& point) {
    return quadHolds(outline.region, point);
}

bool outlineInside(const LabelOutline& outline, const AcGePoint3d& a, const AcGePoint3d& b) {
    double xMin = std::min(a.x, b.x), xMax = std::max(a.x, b.x);
    double yMin = std::min(a.y, b.y), yMax = std::max(a.y, b.y);
    return std::all_of(outline.corners.begin(), outline.corners.end(), [&](const AcGePoint3d& p) {
        return p.x >= xMin && p.x <= xMax && p.y >= yMin && p.y <= yMax;
    });
}

}  // namespace standin

#include "standin/label_extents.h"

#include <algorithm>
#include <cmath>
#include <string_view>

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

// A rectangle [x0, x1] × [y0, y1] in a frame at origin turned by angle, in world space.
LabelOutline frameRectangle(const AcGePoint3d& origin, double angle, double x0, double x1,
                            double y0, double y1, double margin) {
    double c = std::cos(angle), s = std::sin(angle);
    auto world = [&](double x, double y) {
        return AcGePoint3d(origin.x + x * c - y * s, origin.y + x * s + y * c, origin.z);
    };
    return {{world(x0, y0), world(x1, y0), world(x1, y1), world(x0, y1)}, margin};
}

LabelOutline textOutline(const AcDbText& text) {
    double h = text.height();
    double width = advanceOf(standin::text(text)) * h * text.widthFactor();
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
    MTextShape shape = shapeOf(standin::contents(mtext));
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

bool outlineHolds(const LabelOutline& outline, const AcGePoint3d& point) {
    // Inside a convex quadrilateral: on the inner side of every edge, widened by the margin.
    for (std::size_t i = 0; i < 4; ++i) {
        const AcGePoint3d& a = outline.corners[i];
        const AcGePoint3d& b = outline.corners[(i + 1) % 4];
        double ex = b.x - a.x, ey = b.y - a.y;
        double length = std::hypot(ex, ey);
        double cross = ex * (point.y - a.y) - ey * (point.x - a.x);
        if (length == 0) continue;
        if (cross / length < -outline.margin) return false;
    }
    return true;
}

bool outlineInside(const LabelOutline& outline, const AcGePoint3d& a, const AcGePoint3d& b) {
    double xMin = std::min(a.x, b.x), xMax = std::max(a.x, b.x);
    double yMin = std::min(a.y, b.y), yMax = std::max(a.y, b.y);
    return std::all_of(outline.corners.begin(), outline.corners.end(), [&](const AcGePoint3d& p) {
        return p.x >= xMin && p.x <= xMax && p.y >= yMin && p.y <= yMax;
    });
}

}  // namespace standin

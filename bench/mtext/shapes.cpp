#include "shapes.h"

namespace tvr::bench {
namespace {

// `open` repeated, a label, then `close` as often as `open`, about `size` code units in all.
Text nested(std::u16string_view open, std::u16string_view label, std::u16string_view close,
            std::size_t size) {
    const std::size_t levels =
        size > label.size() ? (size - label.size()) / (open.size() + close.size()) : 0;
    Text text;
    text.reserve(levels * (open.size() + close.size()) + label.size());
    for (std::size_t i = 0; i < levels; ++i) text.append(open);
    text.append(label);
    for (std::size_t i = 0; i < levels; ++i) text.append(close);
    return text;
}

const Shape kShapes[] = {
    {"plain", [](std::size_t n) { return repeated(u"K1+200.50 \x91CC\x7A0B\x6869 ", n); }},
    {"codeDense", [](std::size_t n) { return repeated(uR"(\H0.7x;K1+\P200\~\S1#2;\C1;.5\o)", n); }},
    {"manyGroups", [](std::size_t n) { return repeated(uR"({\C1;K1+}{\H2.5;200.50})", n); }},
    // A group in each group: a tree a third of the size deep.
    {"deepNesting", [](std::size_t n) { return nested(u"a{", u"K1+200", u"}", n); }},
    // Groups around a label, unwrapped level by level.
    {"wrappedLabel", [](std::size_t n) { return nested(u"{", u"K1+200", u"}", n); }},
    // Empty groups between one-character stretches.
    {"manyPieces", [](std::size_t n) { return repeated(u"a{}", n); }},
    // A format code opening each of the nested groups.
    {"nestedCodes", [](std::size_t n) { return nested(uR"({\H2.5;)", u"K1+200", u"}", n); }},
};

}  // namespace

Text repeated(std::u16string_view unit, std::size_t size) {
    Text text;
    text.reserve(size + unit.size());
    while (text.size() < size) text.append(unit);
    text.resize(size);
    return text;
}

const Shape* shapeNamed(std::string_view name) {
    for (const Shape& shape : kShapes) {
        if (name == shape.name) return &shape;
    }
    return nullptr;
}

std::string shapeNames() {
    std::string names;
    for (const Shape& shape : kShapes) names += std::string(names.empty() ? "" : " ") + shape.name;
    return names;
}

}  // namespace tvr::bench

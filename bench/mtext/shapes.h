// The shapes of MTEXT contents that the MTEXT benchmarks decode, by name, at any size in code
// units: real label contents repeated, and the shapes that stress the parser's memory or time
// (deep nesting, many groups, codes on every few units).
#pragma once

#include <string>
#include <string_view>

#include "mtext/text.h"

namespace tvr::bench {

struct Shape {
    const char* name;
    Text (*make)(std::size_t units);
};

// `unit` repeated up to `size` code units.
Text repeated(std::u16string_view unit, std::size_t size);

// The shape of that name, or null.
const Shape* shapeNamed(std::string_view name);
// Every shape's name, separated by spaces.
std::string shapeNames();

}  // namespace tvr::bench

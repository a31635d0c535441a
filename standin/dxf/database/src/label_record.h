// Internal: the DXF record of a label appended to a drawing, made from its source's groups or,
// for a label that is no clone of a file entity, from its properties alone.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "dxf/drawing.h"

namespace dxf {

// What the writer knows about the label's source; `label` and `source` are of one class.
struct LabelSource {
    const AcDbEntity* entity = nullptr;  // the source's database entity; null: no source
    std::vector<Group> groups;           // its record's groups
    bool inModelSpace = true;
};

// The groups of the new record, as (code, value) pairs. `handle` is written as group 5 when
// set. A label that is neither AcDbText nor AcDbMText gives no groups.
std::vector<std::pair<int, std::string>> labelGroups(const Drawing& drawing,
                                                     const AcDbEntity& label,
                                                     const LabelSource& source,
                                                     std::optional<std::uint64_t> handle);

}  // namespace dxf

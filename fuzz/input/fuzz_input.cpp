// Fuzzes the user's input lines, which come from script files and terminals: any line either
// parses into one event, is skipped, or is refused with a message, and never both or neither.
// A parsed event's numbers are finite and a pick by handles names at least one handle.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "standin/user_input.h"

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

bool finite(const AcGePoint3d& point) {
    return std::isfinite(point.x) && std::isfinite(point.y) && std::isfinite(point.z);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string line(reinterpret_cast<const char*>(data), size);
    const auto parsed = standin::parseInputLine(line);
    check(parsed.has_value() == parsed.error().empty());
    if (!parsed || !*parsed) return 0;

    using Kind = standin::InputEvent::Kind;
    const standin::InputEvent& event = **parsed;
    check(finite(event.point) && finite(event.corner));
    if (event.kind == Kind::PickHandles) check(!event.handles.empty());
    if (event.kind == Kind::Fail) check(event.status != 0);
    return 0;
}

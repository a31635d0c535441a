#include "command/numeric_text.h"

#include <climits>
#include <cstddef>
#include <utility>

namespace tvr {

int extractNumericText(Text& text) {
    Text kept;
    for (char16_t c : text) {
        if ((c >= u'0' && c <= u'9') || c == u'.') kept.push_back(c);
    }
    if (kept.empty()) return -1;
    const std::size_t point = kept.rfind(u'.');
    if (point == Text::npos) {
        text = std::move(kept);
        return 0;
    }
    const std::size_t decimals = kept.size() - point - 1;
    // A count that does not fit the result is no usable number either.
    if (decimals == 0 || decimals > INT_MAX || kept.find(u'.') != point) return -1;
    text = std::move(kept);
    return static_cast<int>(decimals);
}

}  // namespace tvr

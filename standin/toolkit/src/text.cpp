#include "standin/text.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace standin {
namespace {

// The power of ten of the first significant digit of a decimal that from_chars found out of a
// double's range, so only its sign matters: below 0 the number is too small, else too large.
// The exponent saturates, so that no text overflows the count.
long long leadingPowerOfTen(std::string_view text) {
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
    long long digitsBeforePoint = 0;
    long long firstSignificant = -1;  // index among all mantissa digits
    long long digits = 0;
    bool afterPoint = false;
    for (; i < text.size() && text[i] != 'e' && text[i] != 'E'; ++i) {
        if (text[i] == '.') {
            afterPoint = true;
            continue;
        }
        if (firstSignificant < 0 && text[i] != '0') firstSignificant = digits;
        ++digits;
        if (!afterPoint) ++digitsBeforePoint;
    }
    long long exponent = 0;
    if (i < text.size()) {
        ++i;
        bool negative = false;
        if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
        constexpr long long kSaturated = 1'000'000'000;
        for (; i < text.size(); ++i)
            exponent = std::min(kSaturated, exponent * 10 + (text[i] - '0'));
        if (negative) exponent = -exponent;
    }
    return digitsBeforePoint - 1 - firstSignificant + exponent;
}

}  // namespace

std::string handleText(std::uint64_t handle) {
    char buffer[16];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, handle, 16);
    std::string text(buffer, result.ptr);
    std::transform(text.begin(), text.end(), text.begin(), asciiUpper<char>);
    return text;
}

bool parseFiniteReal(std::string_view text, double& value) {
    if (text.starts_with('+')) text.remove_prefix(1);
    if (text.empty()) return false;
    double parsed = 0;
    const char* last = text.data() + text.size();
    auto [end, error] = std::from_chars(text.data(), last, parsed);
    if (end != last) return false;
    if (error == std::errc::result_out_of_range) {
        if (leadingPowerOfTen(text) >= 0) return false;
        parsed = text.starts_with('-') ? -0.0 : 0.0;
    } else if (error != std::errc() || !std::isfinite(parsed)) {
        return false;
    }
    value = parsed;
    return true;
}

}  // namespace standin

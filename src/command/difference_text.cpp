#include "command/difference_text.h"

#include <cstddef>

namespace tvr {
namespace {

// The number's digits scaled by 10^decimals (the point dropped, the fraction padded with
// zeros), without leading zeros: zero is the empty text.
Text scaledDigits(const Text& number, std::size_t decimals) {
    const std::size_t point = number.find(u'.');
    Text digits = number.substr(0, point);
    Text fraction = point == Text::npos ? Text() : number.substr(point + 1);
    fraction.resize(decimals, u'0');
    digits += fraction;
    digits.erase(0, digits.find_first_not_of(u'0'));
    return digits;
}

bool lessThan(const Text& a, const Text& b) {
    return a.size() != b.size() ? a.size() < b.size() : a < b;
}

// larger - smaller, both digit texts without leading zeros, larger >= smaller.
Text subtract(const Text& larger, const Text& smaller) {
    Text result(larger.size(), u'0');
    int borrow = 0;
    std::size_t i = larger.size();
    std::size_t j = smaller.size();
    while (i > 0) {
        --i;
        int digit = (larger[i] - u'0') - borrow;
        if (j > 0) digit -= smaller[--j] - u'0';
        borrow = digit < 0 ? 1 : 0;
        result[i] = static_cast<char16_t>(u'0' + digit + 10 * borrow);
    }
    result.erase(0, result.find_first_not_of(u'0'));
    return result;
}

}  // namespace

Text differenceText(const Text& first, const Text& second, int decimals) {
    const auto places = static_cast<std::size_t>(decimals < 0 ? 0 : decimals);
    const Text a = scaledDigits(first, places);
    const Text b = scaledDigits(second, places);
    Text digits = lessThan(a, b) ? subtract(b, a) : subtract(a, b);
    if (digits.size() < places + 1) digits.insert(0, places + 1 - digits.size(), u'0');
    if (places > 0) digits.insert(digits.size() - places, 1, u'.');
    return digits;
}

}  // namespace tvr

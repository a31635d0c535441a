// The C runtime's wide-text conversions and formatting, for 16-bit host texts.
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>

#include "arx/ads.h"
#include "wide_format.h"

namespace {

bool isSpace(ACHAR c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }

}  // namespace

int _wtoi(const ACHAR* text) {
    if (text == nullptr) return 0;
    while (isSpace(*text)) ++text;
    bool negative = *text == u'-';
    if (*text == u'-' || *text == u'+') ++text;
    // Saturates instead of overflowing, as the runtime does for out-of-range values.
    long long value = 0;
    for (; *text >= u'0' && *text <= u'9'; ++text) {
        value = value * 10 + (*text - u'0');
        if (value > 1LL + INT_MAX) value = 1LL + INT_MAX;
    }
    if (negative) value = -value;
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

double _wtof(const ACHAR* text) {
    if (text == nullptr) return 0;
    while (isSpace(*text)) ++text;
    bool negative = *text == u'-';
    if (*text == u'-' || *text == u'+') ++text;
    // from_chars reads the longest number at the start, without locale; only ASCII can be
    // part of it.
    std::string narrow;
    for (; *text != 0 && *text < 0x80; ++text) narrow += static_cast<char>(*text);
    double value = 0;
    if (narrow.empty() || narrow[0] == '-' || narrow[0] == '+') return 0;
    auto [end, error] = std::from_chars(narrow.data(), narrow.data() + narrow.size(), value);
    if (error == std::errc::result_out_of_range) {
        // Too large or too small for a double: the runtime gives infinity or zero.
        std::string_view number(narrow.data(), std::size_t(end - narrow.data()));
        auto exponent = number.find_first_of("eE");
        bool tiny = exponent != std::string_view::npos && exponent + 1 < number.size() &&
                    number[exponent + 1] == '-';
        value = tiny ? 0.0 : HUGE_VAL;
    }
    return negative ? -value : value;
}

int swprintf_s(ACHAR* buffer, std::size_t count, const ACHAR* format, ...) {
    if (buffer == nullptr || count == 0) return -1;
    std::va_list args;
    va_start(args, format);
    std::u16string text = standin::formatText(format, args);
    va_end(args);
    if (format == nullptr || text.size() + 1 > count) {
        buffer[0] = 0;
        return -1;
    }
    std::memcpy(buffer, text.c_str(), (text.size() + 1) * sizeof(ACHAR));
    return static_cast<int>(text.size());
}

int _scwprintf(const ACHAR* format, ...) {
    if (format == nullptr) return -1;
    std::va_list args;
    va_start(args, format);
    std::u16string text = standin::formatText(format, args);
    va_end(args);
    return static_cast<int>(text.size());
}

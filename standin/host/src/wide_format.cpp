/*
 * Turns a printf-style host format and its arguments into one UTF-16 string. formatText walks the
 * format, copies ordinary characters and lets parseSpec fill a Directive from what follows a '%';
 * the conversion character then picks formatInteger, formatString, padded or viaSnprintf. They
 * share one va_list by reference, so arguments must be read in format order and with the type the
 * directive names: a '*' width, then a '*' precision, then the value. A wrong type or a missed
 * read would spoil the directives after it.
 */
#include "wide_format.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "standin/host_text.h"
#include "standin/utf.h"

namespace standin {
namespace {

enum class Length { None, Char, Short, Long, LongLong, IntMax, Size, PtrDiff, LongDouble };

struct Directive {
    std::string flags;
    int width = -1;
    // -1 means not given, which is not the same as 0: "%.0f" passes a precision of 0 on, while
    // "%f" leaves it out and gets snprintf's default of six decimals.
    int precision = -1;
    Length length = Length::None;
    char conversion = 0;
};

// Formats one argument through snprintf with a narrow directive that carries only flags, width
// and precision; the caller has already read the argument with the right type.
template <class T>
std::u16string viaSnprintf(const Directive& directive, const char* lengthText, T value) {
    // Rebuilds the directive in narrow characters: flags "-", width 8, precision 3, lengthText
    // "ll" and conversion 'd' give "%-8.3lld". lengthText comes from the caller because it must
    // match T, not the length written in the format.
    std::string narrow = "%" + directive.flags;
    if (directive.width >= 0) narrow += std::to_string(directive.width);
    if (directive.precision >= 0) narrow += "." + std::to_string(directive.precision);
    narrow += lengthText;
    narrow += directive.conversion;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    // The first call only measures. The buffer then needs one character more for the terminating
    // null, which the resize below drops again.
    int size = std::snprintf(nullptr, 0, narrow.c_str(), value);
    if (size < 0) return {};
    std::string out(std::size_t(size) + 1, '\0');
    std::snprintf(out.data(), out.size(), narrow.c_str(), value);
#pragma GCC diagnostic pop
    out.resize(std::size_t(size));
    return std::u16string(out.begin(), out.end());
}

// Pads with blanks on the left, or on the right with the '-' flag; the '0' flag has no effect
// here. The test for a negative width must come before the cast, which would turn -1 into a huge
// size.
std::u16string padded(const Directive& directive, std::u16string text) {
    if (directive.width < 0 || text.size() >= std::size_t(directive.width)) return text;
    std::u16string fill(std::size_t(directive.width) - text.size(), u' ');
    return directive.flags.find('-') != std::string::npos ? text + fill : fill + text;
}

// d and i read signed types; o, u, x and X read the unsigned ones. A length with no case of its
// own, such as L, reads a plain int or unsigned.
std::u16string formatInteger(const Directive& directive, std::va_list& args) {
    bool isSigned = directive.conversion == 'd' || directive.conversion == 'i';
    switch (directive.length) {
        case Length::LongLong:
        case Length::IntMax:
            return isSigned ? viaSnprintf(directive, "ll", (long long)va_arg(args, long long))
                            : viaSnprintf(directive, "ll", va_arg(args, unsigned long long));
        case Length::Long:
            return isSigned ? viaSnprintf(directive, "l", va_arg(args, long))
                            : viaSnprintf(directive, "l", va_arg(args, unsigned long));
        // Widened to long long after reading, so that "ll" fits whatever the size of size_t and
        // ptrdiff_t on the platform.
        case Length::Size:
        case Length::PtrDiff:
            return isSigned ? viaSnprintf(directive, "ll", (long long)va_arg(args, std::ptrdiff_t))
                            : viaSnprintf(directive, "ll",
                                          (unsigned long long)va_arg(args, std::size_t));
        // Variadic calls promote short and char to int, so an int is read and then cut down: 65537
        // under %hd prints 1, and 300 under %hhu prints 44.
        case Length::Short:
            return isSigned
                       ? viaSnprintf(directive, "", int(short(va_arg(args, int))))
                       : viaSnprintf(directive, "",
                                     unsigned(static_cast<unsigned short>(va_arg(args, unsigned))));
        case Length::Char:
            return isSigned
                       ? viaSnprintf(directive, "",
                                     int(static_cast<signed char>(va_arg(args, int))))
                       : viaSnprintf(directive, "",
                                     unsigned(static_cast<unsigned char>(va_arg(args, unsigned))));
        default:
            return isSigned ? viaSnprintf(directive, "", va_arg(args, int))
                            : viaSnprintf(directive, "", va_arg(args, unsigned));
    }
}

std::u16string formatString(const Directive& directive, std::va_list& args) {
    std::u16string text;
    bool narrow = directive.conversion == 'S' || directive.length == Length::Short;
    if (narrow) {
        const char* value = va_arg(args, const char*);
        text = value == nullptr ? u"(null)" : fromUtf8(value);
    } else {
        const ACHAR* value = va_arg(args, const ACHAR*);
        text = value == nullptr ? u"(null)" : fromHost(value);
    }
    // Precision counts UTF-16 units of the converted text, not UTF-8 bytes. The cut comes before
    // the padding: "%5.2s" with "abc" gives three blanks and "ab".
    if (directive.precision >= 0 && text.size() > std::size_t(directive.precision)) {
        text.resize(std::size_t(directive.precision));
    }
    return padded(directive, std::move(text));
}

// Reads one conversion directive after its '%'; advances p past it. False when malformed.
bool parseSpec(const ACHAR*& p, Directive& directive, std::va_list& args) {
    // strchr also finds the terminating null, and char() keeps only the low byte, so both outer
    // tests matter: without the 0x80 limit, U+012D would pass for '-'.
    while (*p != 0 && std::strchr("-+ #0", char(*p)) != nullptr && *p < 0x80) {
        directive.flags += char(*p++);
    }
    if (*p == u'*') {
        int width = va_arg(args, int);
        // A negative '*' width means left-justified, as in C: -6 becomes the flag '-' and width 6.
        if (width < 0) {
            directive.flags += '-';
            width = -width;
        }
        directive.width = width;
        ++p;
    } else {
        for (; *p >= u'0' && *p <= u'9'; ++p) {
            // max() replaces the -1 of a width not yet given, so "12" goes from -1 to 1 to 12.
            directive.width = std::max(directive.width, 0) * 10 + (*p - u'0');
            if (directive.width > 100000) return false;
        }
    }
    if (*p == u'.') {
        ++p;
        directive.precision = 0;
        if (*p == u'*') {
            directive.precision = va_arg(args, int);
            // A negative '*' precision counts as not given, as in C.
            if (directive.precision < 0) directive.precision = -1;
            ++p;
        } else {
            for (; *p >= u'0' && *p <= u'9'; ++p) {
                directive.precision = directive.precision * 10 + (*p - u'0');
                if (directive.precision > 100000) return false;
            }
        }
    }
    switch (*p) {
        case u'h':
            ++p;
            directive.length = Length::Short;
            if (*p == u'h') {
                ++p;
                directive.length = Length::Char;
            }
            break;
        case u'l':
            ++p;
            directive.length = Length::Long;
            if (*p == u'l') {
                ++p;
                directive.length = Length::LongLong;
            }
            break;
        case u'j':
            ++p;
            directive.length = Length::IntMax;
            break;
        case u'z':
            ++p;
            directive.length = Length::Size;
            break;
        case u't':
            ++p;
            directive.length = Length::PtrDiff;
            break;
        case u'L':
            ++p;
            directive.length = Length::LongDouble;
            break;
        default:
            break;
    }
    // The test for 0 is needed because strchr would find the terminator of its own list. On
    // failure p stays on the offending character, which formatText then treats as ordinary text.
    if (*p == 0 || *p >= 0x80 || std::strchr("diouxXcsSfFeEgGaAp%", char(*p)) == nullptr) {
        return false;
    }
    directive.conversion = char(*p++);
    return true;
}

}  // namespace

std::u16string formatText(const ACHAR* format, std::va_list callerArgs) {
    std::u16string out;
    if (format == nullptr) return out;
    // A copy of our own, so that the helpers can take it by reference on every ABI.
    std::va_list args;
    va_copy(args, callerArgs);
    const ACHAR* p = format;
    while (*p != 0) {
        if (*p != u'%') {
            out += *p++;
            continue;
        }
        const ACHAR* start = p++;
        Directive directive;
        if (!parseSpec(p, directive, args)) {
            // Copies from the '%' up to where parsing stopped: for "%5n" that is "%5", and the
            // loop then adds the 'n' itself.
            out.append(start, p);
            continue;
        }
        switch (directive.conversion) {
            case '%':
                out += u'%';
                break;
            case 'd':
            case 'i':
            case 'o':
            case 'u':
            case 'x':
            case 'X':
                out += formatInteger(directive, args);
                break;
            case 'c':
                out += padded(directive, std::u16string(1, char16_t(va_arg(args, int))));
                break;
            case 's':
            case 'S':
                out += formatString(directive, args);
                break;
            case 'p':
                out += viaSnprintf(directive, "", va_arg(args, void*));
                break;
            default:
                // A float arrives promoted to double, so only L needs a different read; long
                // double may differ in size and in how it is passed.
                out += directive.length == Length::LongDouble
                           ? viaSnprintf(directive, "L", va_arg(args, long double))
                           : viaSnprintf(directive, "", va_arg(args, double));
                break;
        }
    }
    va_end(args);
    return out;
}

}  // namespace standin

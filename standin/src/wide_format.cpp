/*
 * Builds a UTF-16 string from a printf-style format and a va_list. The loop in formatText copies
 * plain characters and, at a '%', has parseSpec read flags, width, precision, length and
 * conversion into a fresh Spec. Numbers and pointers go through the C library by viaSnprintf,
 * while strings and single characters are handled here and filled up by padded. The argument list
 * is shared by reference, so each helper must consume just what its conversion calls for, or later
 * conversions would read the wrong arguments.
 */
#include "wide_format.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "standin/utf.h"

namespace standin {
namespace {

enum class Length { None, Char, Short, Long, LongLong, IntMax, Size, PtrDiff, LongDouble };

struct Spec {
    std::string flags;
    // -1 stands for a width or precision that was not given, and viaSnprintf then leaves it out of
    // the narrow spec.
    int width = -1;
    int precision = -1;
    Length length = Length::None;
    char conversion = 0;
};

// Formats one argument through snprintf with a narrow spec that carries only flags, width
// and precision; the caller has already read the argument with the right type.
template <class T>
std::u16string viaSnprintf(const Spec& spec, const char* lengthText, T value) {
    // For flags "0", width 6, precision 2, an empty lengthText and conversion 'f' this builds
    // "%06.2f". The length text has to agree with T, since snprintf reads the value by it.
    std::string narrow = "%" + spec.flags;
    if (spec.width >= 0) narrow += std::to_string(spec.width);
    if (spec.precision >= 0) narrow += "." + std::to_string(spec.precision);
    narrow += lengthText;
    narrow += spec.conversion;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    int size = std::snprintf(nullptr, 0, narrow.c_str(), value);
    // A conversion that snprintf rejects adds nothing to the output.
    if (size < 0) return {};
    std::string out(std::size_t(size) + 1, '\0');
    std::snprintf(out.data(), out.size(), narrow.c_str(), value);
#pragma GCC diagnostic pop
    out.resize(std::size_t(size));
    // Widens char by char, with no UTF-8 decoding; that is enough for the ASCII that numeric
    // conversions give in the C locale.
    return std::u16string(out.begin(), out.end());
}

std::u16string padded(const Spec& spec, std::u16string text) {
    // Text as long as the width or longer is returned whole, never cut. Otherwise width 5 and
    // "abc" need two blanks, and the subtraction below cannot wrap round.
    if (spec.width < 0 || text.size() >= std::size_t(spec.width)) return text;
    std::u16string fill(std::size_t(spec.width) - text.size(), u' ');
    return spec.flags.find('-') != std::string::npos ? text + fill : fill + text;
}

std::u16string formatInteger(const Spec& spec, std::va_list& args) {
    bool isSigned = spec.conversion == 'd' || spec.conversion == 'i';
    switch (spec.length) {
        case Length::LongLong:
        case Length::IntMax:
            return isSigned ? viaSnprintf(spec, "ll", (long long)va_arg(args, long long))
                            : viaSnprintf(spec, "ll", va_arg(args, unsigned long long));
        // long has 32 bits on 64-bit Windows and 64 on 64-bit Linux, so it keeps its own case
        // instead of sharing that of int or long long.
        case Length::Long:
            return isSigned ? viaSnprintf(spec, "l", va_arg(args, long))
                            : viaSnprintf(spec, "l", va_arg(args, unsigned long));
        // Read with the argument's own type first and converted to long long afterwards; only then
        // does "ll" describe the value handed on.
        case Length::Size:
        case Length::PtrDiff:
            return isSigned
                       ? viaSnprintf(spec, "ll", (long long)va_arg(args, std::ptrdiff_t))
                       : viaSnprintf(spec, "ll", (unsigned long long)va_arg(args, std::size_t));
        case Length::Short:
            return isSigned
                       ? viaSnprintf(spec, "", int(short(va_arg(args, int))))
                       : viaSnprintf(spec, "",
                                     unsigned(static_cast<unsigned short>(va_arg(args, unsigned))));
        // The argument was promoted to int by the variadic call. The cast brings back the narrow
        // value, so 200 under %hhd prints -56.
        case Length::Char:
            return isSigned
                       ? viaSnprintf(spec, "", int(static_cast<signed char>(va_arg(args, int))))
                       : viaSnprintf(spec, "",
                                     unsigned(static_cast<unsigned char>(va_arg(args, unsigned))));
        default:
            return isSigned ? viaSnprintf(spec, "", va_arg(args, int))
                            : viaSnprintf(spec, "", va_arg(args, unsigned));
    }
}

std::u16string formatString(const Spec& spec, std::va_list& args) {
    std::u16string text;
    // S and hs take UTF-8; s and ls take host text, copied unit by unit up to its null. A null
    // pointer of either kind prints as "(null)", which precision and width then treat like any
    // other text.
    bool narrow = spec.conversion == 'S' || spec.length == Length::Short;
    if (narrow) {
        const char* value = va_arg(args, const char*);
        text = value == nullptr ? u"(null)" : fromUtf8(value);
    } else {
        const ACHAR* value = va_arg(args, const ACHAR*);
        text = value == nullptr ? u"(null)" : std::u16string(value);
    }
    if (spec.precision >= 0 && text.size() > std::size_t(spec.precision)) {
        text.resize(std::size_t(spec.precision));
    }
    return padded(spec, std::move(text));
}

// Reads one conversion spec after its '%'; advances p past it. False when malformed.
bool parseSpec(const ACHAR*& p, Spec& spec, std::va_list& args) {
    // A leading 0 is taken as a flag here, so in "%08d" the width loop sees only the 8. The 0x80
    // limit keeps out characters whose low byte merely looks like a flag.
    while (*p != 0 && std::strchr("-+ #0", char(*p)) != nullptr && *p < 0x80) {
        spec.flags += char(*p++);
    }
    if (*p == u'*') {
        int width = va_arg(args, int);
        if (width < 0) {
            spec.flags += '-';
            width = -width;
        }
        spec.width = width;
        ++p;
    } else {
        for (; *p >= u'0' && *p <= u'9'; ++p) {
            spec.width = std::max(spec.width, 0) * 10 + (*p - u'0');
            // Stops a written width before the multiplication can overflow. p is left on the digit
            // that went over the limit, so the whole directive ends up in the output as text.
            if (spec.width > 100000) return false;
        }
    }
    if (*p == u'.') {
        ++p;
        // A point with no digits after it means precision 0, as in C, so "%.s" prints no
        // characters of its string.
        spec.precision = 0;
        if (*p == u'*') {
            spec.precision = va_arg(args, int);
            if (spec.precision < 0) spec.precision = -1;
            ++p;
        } else {
            for (; *p >= u'0' && *p <= u'9'; ++p) {
                spec.precision = spec.precision * 10 + (*p - u'0');
                if (spec.precision > 100000) return false;
            }
        }
    }
    switch (*p) {
        case u'h':
            ++p;
            spec.length = Length::Short;
            // The second letter is looked at only after the first was taken, so "hh" and "ll"
            // replace the shorter length set just before.
            if (*p == u'h') {
                ++p;
                spec.length = Length::Char;
            }
            break;
        case u'l':
            ++p;
            spec.length = Length::Long;
            if (*p == u'l') {
                ++p;
                spec.length = Length::LongLong;
            }
            break;
        case u'j':
            ++p;
            spec.length = Length::IntMax;
            break;
        case u'z':
            ++p;
            spec.length = Length::Size;
            break;
        case u't':
            ++p;
            spec.length = Length::PtrDiff;
            break;
        case u'L':
            ++p;
            spec.length = Length::LongDouble;
            break;
        default:
            break;
    }
    // n is not in the list, so it fails like an unknown letter and no pointer is read for it.
    if (*p == 0 || *p >= 0x80 || std::strchr("diouxXcsSfFeEgGaAp%", char(*p)) == nullptr) {
        return false;
    }
    spec.conversion = char(*p++);
    return true;
}

}  // namespace

std::u16string formatText(const ACHAR* format, std::va_list callerArgs) {
    std::u16string out;
    if (format == nullptr) return out;
    // A copy of our own, so that the helpers can take it by reference on every ABI.
    std::va_list args;
    // The copy is what advances; it needs its own va_end below, and ending callerArgs remains the
    // caller's task.
    va_copy(args, callerArgs);
    const ACHAR* p = format;
    while (*p != 0) {
        if (*p != u'%') {
            out += *p++;
            continue;
        }
        const ACHAR* start = p++;
        // A new Spec for each '%', since parseSpec appends to the flags and relies on the -1
        // defaults.
        Spec spec;
        if (!parseSpec(p, spec, args)) {
            out.append(start, p);
            continue;
        }
        switch (spec.conversion) {
            case '%':
                // Takes no value argument, and a width before the second '%' adds no padding.
                out += u'%';
                break;
            case 'd':
            case 'i':
            case 'o':
            case 'u':
            case 'x':
            case 'X':
                out += formatInteger(spec, args);
                break;
            case 'c':
                // The character arrives as an int and is cut to one UTF-16 unit. A value of 0
                // still adds one unit, because the length is given explicitly.
                out += padded(spec, std::u16string(1, char16_t(va_arg(args, int))));
                break;
            case 's':
            case 'S':
                out += formatString(spec, args);
                break;
            case 'p':
                out += viaSnprintf(spec, "", va_arg(args, void*));
                break;
            default:
                // What remains are the floating conversions f, e, g and a in either case; the type
                // read must match the L modifier.
                out += spec.length == Length::LongDouble
                           ? viaSnprintf(spec, "L", va_arg(args, long double))
                           : viaSnprintf(spec, "", va_arg(args, double));
                break;
        }
    }
    va_end(args);
    return out;
}

}  // namespace standin

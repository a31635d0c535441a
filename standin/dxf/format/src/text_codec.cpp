#include "dxf/text_codec.h"

#include <iconv.h>

#include <cerrno>
#include <utility>

#include "standin/utf.h"

namespace dxf {
namespace {

using standin::appendUtf8;

constexpr char16_t kReplacement = 0xFFFD;

// "ANSI_936" -> "CP936"; other names are given to iconv as they are.
std::string charsetOf(std::string_view codePage) {
    for (std::string_view prefix : {"ANSI_", "DOS"}) {
        if (codePage.starts_with(prefix)) return "CP" + std::string(codePage.substr(prefix.size()));
    }
    return std::string(codePage);
}

int hexDigit(char16_t c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Replaces every \U+XXXX by its code unit.
std::u16string decodeEscapes(std::u16string text, bool mtext) {
    if (text.find(u'\\') == std::u16string::npos) return text;
    std::u16string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != u'\\') {
            out += text[i];
            continue;
        }
        if (mtext && i + 1 < text.size() && text[i + 1] == u'\\') {
            out += u"\\\\";
            ++i;
            continue;
        }
        if (i + 6 < text.size() && text[i + 1] == u'U' && text[i + 2] == u'+') {
            int value = 0;
            bool hex = true;
            for (std::size_t k = 3; k < 7 && hex; ++k) {
                const int digit = hexDigit(text[i + k]);
                hex = digit >= 0;
                value = value * 16 + digit;
            }
            if (hex) {
                out += static_cast<char16_t>(value);
                i += 6;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

void appendEscape(std::string& out, char16_t unit) {
    static const char kHex[] = "0123456789ABCDEF";
    out += "\\U+";
    for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(unit >> shift) & 0xF];
}

bool isHigh(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool isLow(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Converts one character (one or two UTF-16 code units) with iconv; false when the code page
// has no such character.
bool convertUnits(void* handle, std::u16string_view units, std::string& out) {
    char in[4];
    for (std::size_t i = 0; i < units.size(); ++i) {
        in[2 * i] = static_cast<char>(units[i] & 0xFF);
        in[2 * i + 1] = static_cast<char>(units[i] >> 8);
    }
    char buffer[16];
    char* inPtr = in;
    std::size_t inLeft = 2 * units.size();
    char* outPtr = buffer;
    std::size_t outLeft = sizeof buffer;
    iconv_t cd = static_cast<iconv_t>(handle);
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1)) {
        return false;
    }
    if (iconv(cd, nullptr, nullptr, &outPtr, &outLeft) == static_cast<std::size_t>(-1)) {
        return false;
    }
    out.append(buffer, outPtr - buffer);
    return true;
}

}  // namespace

TextCodec::Conversion::Conversion(const std::string& to, const std::string& from) {
    iconv_t handle = iconv_open(to.c_str(), from.c_str());
    if (handle != reinterpret_cast<iconv_t>(-1)) handle_ = handle;
}

TextCodec::Conversion::~Conversion() {
    if (handle_ != nullptr) iconv_close(static_cast<iconv_t>(handle_));
}

TextCodec::Conversion::Conversion(Conversion&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)) {}

TextCodec::Conversion& TextCodec::Conversion::operator=(Conversion&& other) noexcept {
    if (this != &other) {
        if (handle_ != nullptr) iconv_close(static_cast<iconv_t>(handle_));
        handle_ = std::exchange(other.handle_, nullptr);
    }
    return *this;
}

TextCodec::TextCodec() = default;

TextCodec TextCodec::forDrawing(std::string_view version, std::string_view codePage,
                                std::string& warning) {
    TextCodec codec;
    if (version >= "AC1021") return codec;
    std::string charset = charsetOf(codePage.empty() ? "ANSI_1252" : codePage);
    codec.toUtf16_ = Conversion("UTF-16LE", charset);
    codec.fromUtf16_ = Conversion(charset, "UTF-16LE");
    if (!codec.toUtf16_ || !codec.fromUtf16_) {
        warning = "code page " + std::string(codePage) +
                  " cannot be converted here; its texts are read as ANSI_1252";
        charset = "CP1252";
        codec.toUtf16_ = Conversion("UTF-16LE", charset);
        codec.fromUtf16_ = Conversion(charset, "UTF-16LE");
    }
    codec.charset_ = charset;
    return codec;
}

std::u16string TextCodec::decode(std::string_view bytes, bool mtext) const {
    bool ascii = true;
    for (char c : bytes) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    if (ascii) return decodeEscapes(std::u16string(bytes.begin(), bytes.end()), mtext);
    if (isUtf8()) return decodeEscapes(standin::fromUtf8(bytes), mtext);

    std::u16string text;
    iconv_t cd = static_cast<iconv_t>(toUtf16_.get());
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    char buffer[512];
    while (inLeft > 0) {
        char* out = buffer;
        std::size_t outLeft = sizeof buffer;
        const std::size_t result = iconv(cd, &in, &inLeft, &out, &outLeft);
        for (char* p = buffer; p + 1 < out; p += 2) {
            text += static_cast<char16_t>(static_cast<unsigned char>(p[0]) |
                                          static_cast<unsigned char>(p[1]) << 8);
        }
        if (result == static_cast<std::size_t>(-1) && errno != E2BIG) {
            text += kReplacement;
            ++in;
            --inLeft;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        }
    }
    return decodeEscapes(std::move(text), mtext);
}

std::string TextCodec::encode(std::u16string_view text, bool mtext,
                              std::vector<std::size_t>* cuts) const {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const char16_t unit = text[i];
        std::size_t length = 1;
        if (isHigh(unit) && i + 1 < text.size() && isLow(text[i + 1])) length = 2;
        if (mtext && unit == u'\\' && i + 1 < text.size() && text[i + 1] >= 0x20 &&
            !isHigh(text[i + 1]) && !isLow(text[i + 1])) {
            // A format code's backslash stays with the character it escapes.
            out += '\\';
            ++i;
            continue;
        }
        if (unit < 0x20 || (length == 1 && (isHigh(unit) || isLow(unit)))) {
            appendEscape(out, unit);
        } else if (unit < 0x80) {
            out += static_cast<char>(unit);
        } else if (isUtf8()) {
            char32_t c = unit;
            if (length == 2) c = 0x10000 + ((unit - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            appendUtf8(out, c);
        } else if (!convertUnits(fromUtf16_.get(), text.substr(i, length), out)) {
            for (std::size_t k = 0; k < length; ++k) appendEscape(out, text[i + k]);
        }
        i += length;
        if (cuts) cuts->push_back(out.size());
    }
    if (cuts && (cuts->empty() || cuts->back() != out.size())) cuts->push_back(out.size());
    return out;
}

std::vector<std::string_view> splitChunks(std::string_view bytes,
                                          const std::vector<std::size_t>& cuts,
                                          std::size_t maxBytes) {
    std::vector<std::string_view> chunks;
    std::size_t start = 0;
    std::size_t lastCut = 0;
    for (std::size_t cut : cuts) {
        if (cut - start > maxBytes && lastCut > start) {
            chunks.push_back(bytes.substr(start, lastCut - start));
            start = lastCut;
        }
        lastCut = cut;
    }
    if (start < bytes.size() || chunks.empty()) chunks.push_back(bytes.substr(start));
    return chunks;
}

}  // namespace dxf

/*
 * Turns the text values of a drawing from bytes into UTF-16 and back. TextCodec::forDrawing
 * decides once, from the version and the code page's name, whether a codec holds a code page
 * converter or works in UTF-8, and decode and encode follow that choice. What the encoding cannot
 * carry travels as \U+XXXX escapes. encode can also report where its bytes may be cut, and
 * splitChunks relies on those offsets to divide a long value without breaking a character.
 */
#include "dxf/text_codec.h"

#include <optional>
#include <utility>

#include "code_page_converter.h"
#include "standin/utf.h"

namespace dxf {
namespace {

using standin::appendUtf8;

int hexDigit(char16_t c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Replaces every \U+XXXX by its code unit, in place: an escape is longer than its unit, so the
// text only shrinks, and a label's text can be most of a drawing. A text without "\U+" (MTEXT's
// format codes, such as \f, and its \\ stay) is left as it is.
std::u16string decodeEscapes(std::u16string text, bool mtext) {
    if (text.find(u"\\U+") == std::u16string::npos) return text;
    std::size_t out = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != u'\\') {
            text[out++] = text[i];
            continue;
        }
        // This test must come before the one for escapes: otherwise the second backslash of an
        // escaped pair could begin a \U+XXXX, and literal text would be decoded.
        if (mtext && i + 1 < text.size() && text[i + 1] == u'\\') {
            text[out++] = u'\\';
            text[out++] = u'\\';
            ++i;
            continue;
        }
        // An escape takes seven characters, so its last digit is at i + 6, which must exist.
        if (i + 6 < text.size() && text[i + 1] == u'U' && text[i + 2] == u'+') {
            int value = 0;
            bool hex = true;
            for (std::size_t k = 3; k < 7 && hex; ++k) {
                const int digit = hexDigit(text[i + k]);
                hex = digit >= 0;
                value = value * 16 + digit;
            }
            // For \U+00E9 the value goes 0, 0, 14, 233. A wrong digit has mixed a -1 into it, so
            // it counts only if all four were good.
            if (hex) {
                text[out++] = static_cast<char16_t>(value);
                i += 6;
                continue;
            }
        }
        text[out++] = text[i];
    }
    text.resize(out);
    return text;
}

void appendEscape(std::string& out, char16_t unit) {
    static const char kHex[] = "0123456789ABCDEF";
    out += "\\U+";
    for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(unit >> shift) & 0xF];
}

bool isHigh(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool isLow(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

}  // namespace

TextCodec::TextCodec() = default;
TextCodec::~TextCodec() = default;
TextCodec::TextCodec(TextCodec&& other) noexcept = default;
TextCodec& TextCodec::operator=(TextCodec&& other) noexcept = default;

TextCodec TextCodec::forDrawing(std::string_view version, std::string_view codePage,
                                std::string& warning) {
    TextCodec codec;
    // The comparison is lexical, which orders these names of equal length: AC1015 sorts before
    // AC1021 and goes on to a code page.
    if (version >= "AC1021") return codec;
    std::optional<CodePage> page = codePageOf(codePage.empty() ? "ANSI_1252" : codePage);
    if (page) codec.converter_ = CodePageConverter::open(*page);
    // Taken both for a name codePageOf does not know and for a page that cannot be opened.
    if (!codec.converter_) {
        warning = "code page " + std::string(codePage) +
                  " cannot be converted here; its texts are read as ANSI_1252";
        page = codePageOf("ANSI_1252");
        codec.converter_ = CodePageConverter::open(*page);
    }
    codec.charset_ = page->name;
    return codec;
}

std::u16string TextCodec::decode(std::string_view bytes, bool mtext) const {
    bool ascii = true;
    for (char c : bytes) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    // Escapes are decoded after the conversion, as a double-byte page such as 932 can have a
    // backslash byte as the second half of a character.
    if (ascii) return decodeEscapes(std::u16string(bytes.begin(), bytes.end()), mtext);
    if (isUtf8()) return decodeEscapes(standin::fromUtf8(bytes), mtext);

    return decodeEscapes(converter_->decode(bytes), mtext);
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
        // A control character must not be written raw: a line feed would end the value's line. A
        // surrogate without its partner has no encoding either.
        if (unit < 0x20 || (length == 1 && (isHigh(unit) || isLow(unit)))) {
            appendEscape(out, unit);
        } else if (unit < 0x80) {
            out += static_cast<char>(unit);
        } else if (isUtf8()) {
            char32_t c = unit;
            // For D83D DE00 this is 0x10000 + 0xF400 + 0x200 = 0x1F600.
            if (length == 2) c = 0x10000 + ((unit - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            appendUtf8(out, c);
        } else if (!converter_->encode(text.substr(i, length), out)) {
            for (std::size_t k = 0; k < length; ++k) appendEscape(out, text[i + k]);
        }
        i += length;
        // One cut for each whole character, so both escapes of a surrogate pair stay together.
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
        // With cuts 3, 6, 9 and a limit of 7, the cut at 9 closes a chunk at 6. A single character
        // over the limit stays whole, since lastCut has not passed start.
        if (cut - start > maxBytes && lastCut > start) {
            chunks.push_back(bytes.substr(start, lastCut - start));
            start = lastCut;
        }
        lastCut = cut;
    }
    // Empty bytes still give one chunk, an empty one.
    if (start < bytes.size() || chunks.empty()) chunks.push_back(bytes.substr(start));
    return chunks;
}

}  // namespace dxf

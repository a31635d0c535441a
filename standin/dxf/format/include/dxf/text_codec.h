// The text encoding of a drawing's string values, both ways.
//
// Drawings of release R2007 (AC1021) and later store UTF-8. Older ones store the code page that
// $DWGCODEPAGE names (ANSI_1252 when it names none), converted with the C library's iconv on
// POSIX systems and with the system's code pages on Windows: a Chinese drawing's ANSI_936 is
// GBK. In every release a \U+XXXX escape (four hexadecimal
// digits) stands for the UTF-16 code unit XXXX.
//
// Decoding never fails: a byte sequence the encoding does not define becomes U+FFFD. Encoding
// never fails either: a character the encoding cannot hold, and every control character (a
// line break would end the value's line), is written as \U+XXXX.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace dxf {

class CodePageConverter;

class TextCodec {
  public:
    // UTF-8, as drawings of R2007 and later.
    TextCodec();
    ~TextCodec();
    TextCodec(TextCodec&& other) noexcept;
    TextCodec& operator=(TextCodec&& other) noexcept;
    // The codec of a drawing of release `version` ("AC1009" ... "AC1032") whose $DWGCODEPAGE is
    // `codePage` (empty when the header has none). A code page that this machine cannot
    // convert falls back to ANSI_1252 and sets `warning`.
    static TextCodec forDrawing(std::string_view version, std::string_view codePage,
                                std::string& warning);

    bool isUtf8() const { return charset_.empty(); }
    // The code page's name as iconv knows it ("CP936"), empty for UTF-8.
    const std::string& charset() const { return charset_; }

    // A stored value as text, escapes decoded. In MTEXT contents a backslash can itself be
    // escaped (\\), so `mtext` leaves \\U+XXXX alone.
    std::u16string decode(std::string_view bytes, bool mtext) const;

    // Text as stored bytes. With `cuts`, also the offsets at which the bytes may be cut into
    // chunks without splitting a character or an escape (MTEXT's \X codes count as escapes
    // when `mtext`); the end is always a cut.
    std::string encode(std::u16string_view text, bool mtext = false,
                       std::vector<std::size_t>* cuts = nullptr) const;

  private:
    std::string charset_;
    // Null for UTF-8. Not shared: a conversion may keep state between calls.
    std::unique_ptr<CodePageConverter> converter_;
};

// Cuts encoded bytes into chunks of at most maxBytes, only at the given cut offsets (as
// TextCodec::encode gives them). A piece longer than maxBytes between two cuts (never the case
// for maxBytes >= 12) stays whole.
std::vector<std::string_view> splitChunks(std::string_view bytes,
                                          const std::vector<std::size_t>& cuts,
                                          std::size_t maxBytes);

}  // namespace dxf

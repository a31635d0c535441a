// Converting between one code page and UTF-16, for TextCodec. The platform's side: iconv on
// POSIX systems (code_page_converter_posix.cpp), MultiByteToWideChar and WideCharToMultiByte on
// Windows (code_page_converter_win32.cpp). Both give the same text for every byte sequence the
// code page defines, and both replace what it does not define the same way.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "code_pages.h"

namespace dxf {

class CodePageConverter {
  public:
    // Null when this machine cannot convert the code page.
    static std::unique_ptr<CodePageConverter> open(const CodePage& page);
    ~CodePageConverter();
    CodePageConverter(const CodePageConverter&) = delete;
    CodePageConverter& operator=(const CodePageConverter&) = delete;

    // Bytes as UTF-16: a byte sequence the code page does not define, or one cut short at the
    // end, becomes U+FFFD, and reading goes on with the byte after its first.
    std::u16string decode(std::string_view bytes) const;
    // Appends one character (one code unit or a surrogate pair) as the code page stores it;
    // false, with nothing appended, when the code page has no such character.
    bool encode(std::u16string_view character, std::string& out) const;

  private:
    struct State;  // the platform's handles
    explicit CodePageConverter(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

}  // namespace dxf

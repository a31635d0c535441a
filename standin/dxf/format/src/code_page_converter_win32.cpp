// Code page conversions (code_page_converter.h) through the system's own MultiByteToWideChar
// and WideCharToMultiByte. Undefined bytes are found as iconv finds them: strictly
// (MB_ERR_INVALID_CHARS), and no "best fit" stands in for a character the code page lacks.
#include <windows.h>

#include <algorithm>
#include <climits>

#include "code_page_converter.h"

namespace dxf {
namespace {

constexpr char16_t kReplacement = 0xFFFD;

}  // namespace

struct CodePageConverter::State {
    UINT codePage = 0;
};

CodePageConverter::CodePageConverter(std::unique_ptr<State> state) : state_(std::move(state)) {}
CodePageConverter::~CodePageConverter() = default;

std::unique_ptr<CodePageConverter> CodePageConverter::open(const CodePage& page) {
    if (!IsValidCodePage(page.number)) return nullptr;
    auto state = std::make_unique<State>();
    state->codePage = page.number;
    return std::unique_ptr<CodePageConverter>(new CodePageConverter(std::move(state)));
}

std::u16string CodePageConverter::decode(std::string_view bytes) const {
    const UINT codePage = state_->codePage;
    // The whole text at once when all of it is defined, as nearly always.
    if (bytes.size() <= static_cast<std::size_t>(INT_MAX)) {
        const int size = static_cast<int>(bytes.size());
        const int length =
            MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes.data(), size, nullptr, 0);
        if (length > 0) {
            std::wstring wide(static_cast<std::size_t>(length), L'\0');
            MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes.data(), size, wide.data(),
                                length);
            return std::u16string(wide.begin(), wide.end());
        }
    }
    // Otherwise character by character: a lead byte takes the byte after it, and what does not
    // convert is one U+FFFD for its first byte.
    std::u16string text;
    for (std::size_t i = 0; i < bytes.size();) {
        const std::size_t length = IsDBCSLeadByteEx(codePage, static_cast<BYTE>(bytes[i])) ? 2 : 1;
        wchar_t wide[2];
        const int got = i + length <= bytes.size()
                            ? MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes.data() + i,
                                                  static_cast<int>(length), wide, 2)
                            : 0;
        if (got > 0) {
            text.append(wide, wide + got);
            i += length;
        } else {
            text += kReplacement;
            ++i;
        }
    }
    return text;
}

bool CodePageConverter::encode(std::u16string_view character, std::string& out) const {
    wchar_t wide[2];
    const std::size_t units = std::min<std::size_t>(character.size(), 2);
    for (std::size_t i = 0; i < units; ++i) wide[i] = static_cast<wchar_t>(character[i]);
    char buffer[16];
    BOOL usedDefault = FALSE;
    const int length =
        WideCharToMultiByte(state_->codePage, WC_NO_BEST_FIT_CHARS, wide, static_cast<int>(units),
                            buffer, sizeof buffer, nullptr, &usedDefault);
    if (length <= 0 || usedDefault) return false;
    out.append(buffer, static_cast<std::size_t>(length));
    return true;
}

}  // namespace dxf

// Code page conversions (code_page_converter.h) through the C library's iconv.
#include <iconv.h>

#include <algorithm>
#include <cerrno>

#include "code_page_converter.h"

namespace dxf {
namespace {

constexpr char16_t kReplacement = 0xFFFD;
const iconv_t kNoConversion = reinterpret_cast<iconv_t>(-1);

// Back to the initial shift state, as a fresh conversion.
void reset(iconv_t cd) { iconv(cd, nullptr, nullptr, nullptr, nullptr); }

}  // namespace

// Each direction keeps its shift state between calls, so a converter is never shared.
struct CodePageConverter::State {
    iconv_t toUtf16 = kNoConversion;
    iconv_t fromUtf16 = kNoConversion;
    ~State() {
        if (toUtf16 != kNoConversion) iconv_close(toUtf16);
        if (fromUtf16 != kNoConversion) iconv_close(fromUtf16);
    }
};

CodePageConverter::CodePageConverter(std::unique_ptr<State> state) : state_(std::move(state)) {}
CodePageConverter::~CodePageConverter() = default;

std::unique_ptr<CodePageConverter> CodePageConverter::open(const CodePage& page) {
    auto state = std::make_unique<State>();
    state->toUtf16 = iconv_open("UTF-16LE", page.name.c_str());
    state->fromUtf16 = iconv_open(page.name.c_str(), "UTF-16LE");
    if (state->toUtf16 == kNoConversion || state->fromUtf16 == kNoConversion) return nullptr;
    return std::unique_ptr<CodePageConverter>(new CodePageConverter(std::move(state)));
}

std::u16string CodePageConverter::decode(std::string_view bytes) const {
    std::u16string text;
    const iconv_t cd = state_->toUtf16;
    reset(cd);
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    char buffer[512];
    const auto take = [&text, &buffer](const char* end) {
        for (const char* p = buffer; p + 1 < end; p += 2) {
            text += static_cast<char16_t>(static_cast<unsigned char>(p[0]) |
                                          static_cast<unsigned char>(p[1]) << 8);
        }
    };
    // Code pages with combining marks (1255, 1258) hold a character back until they know that
    // no mark follows: a bad byte or the end says so. This also returns to the initial state.
    const auto flush = [&] {
        char* out = buffer;
        std::size_t outLeft = sizeof buffer;
        iconv(cd, nullptr, nullptr, &out, &outLeft);
        take(out);
    };
    while (inLeft > 0) {
        char* out = buffer;
        std::size_t outLeft = sizeof buffer;
        const std::size_t result = iconv(cd, &in, &inLeft, &out, &outLeft);
        take(out);
        if (result == static_cast<std::size_t>(-1) && errno != E2BIG) {
            flush();
            text += kReplacement;
            ++in;
            --inLeft;
        }
    }
    flush();
    return text;
}

bool CodePageConverter::encode(std::u16string_view character, std::string& out) const {
    char in[4];
    for (std::size_t i = 0; i < character.size() && i < 2; ++i) {
        in[2 * i] = static_cast<char>(character[i] & 0xFF);
        in[2 * i + 1] = static_cast<char>(character[i] >> 8);
    }
    char buffer[16];
    char* inPtr = in;
    std::size_t inLeft = 2 * std::min<std::size_t>(character.size(), 2);
    char* outPtr = buffer;
    std::size_t outLeft = sizeof buffer;
    const iconv_t cd = state_->fromUtf16;
    reset(cd);
    if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1)) {
        return false;
    }
    if (iconv(cd, nullptr, nullptr, &outPtr, &outLeft) == static_cast<std::size_t>(-1)) {
        return false;
    }
    out.append(buffer, outPtr - buffer);
    return true;
}

}  // namespace dxf

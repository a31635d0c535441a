/*
 * Maps a code page name from a drawing to the iconv name and the Windows number of the same code
 * page. Names with the prefix ANSI_ or DOS are built from their digits, and the rest must match a
 * row of the table exactly, letter case included.
 */
#include "code_pages.h"

#include <charconv>

namespace dxf {

std::optional<CodePage> codePageOf(std::string_view dxfName) {
    for (std::string_view prefix : {"ANSI_", "DOS"}) {
        if (!dxfName.starts_with(prefix)) continue;
        const std::string_view digits = dxfName.substr(prefix.size());
        unsigned number = 0;
        const auto [end, error] =
            std::from_chars(digits.data(), digits.data() + digits.size(), number);
        // The digits must fill the rest of the name and give 1 to 65535: "ANSI_1252" becomes
        // {"CP1252", 1252}, while "ANSI_", "ANSI_12x" and "DOS70000" end here without trying the
        // table.
        if (digits.empty() || error != std::errc() || end != digits.data() + digits.size() ||
            number == 0 || number > 65535) {
            return std::nullopt;
        }
        return CodePage{"CP" + std::string(digits), number};
    }
    static constexpr struct {
        std::string_view dxf;
        std::string_view iconv;
        unsigned number;
    } kNamed[] = {
        {"ASCII", "ASCII", 20127},
        {"MACINTOSH", "MACINTOSH", 10000},
        {"BIG5", "BIG5", 950},
        {"GB2312", "GB2312", 936},
        {"KSC5601", "CP949", 949},
        {"JOHAB", "JOHAB", 1361},
        {"ISO8859-1", "ISO-8859-1", 28591},
        {"ISO8859-2", "ISO-8859-2", 28592},
        {"ISO8859-3", "ISO-8859-3", 28593},
        {"ISO8859-4", "ISO-8859-4", 28594},
        {"ISO8859-5", "ISO-8859-5", 28595},
        {"ISO8859-6", "ISO-8859-6", 28596},
        {"ISO8859-7", "ISO-8859-7", 28597},
        {"ISO8859-8", "ISO-8859-8", 28598},
        {"ISO8859-9", "ISO-8859-9", 28599},
    };
    for (const auto& page : kNamed) {
        if (page.dxf == dxfName) return CodePage{std::string(page.iconv), page.number};
    }
    return std::nullopt;
}

}  // namespace dxf

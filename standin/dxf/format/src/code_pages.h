// The code pages a drawing's $DWGCODEPAGE names, as both converters know them: the iconv name
// on POSIX systems and the Windows code page number, from one table, so that a drawing reads the
// same on both. ANSI_n and DOSn are Windows code page n ("ANSI_936" is GBK, CP936); the few
// other names AutoCAD writes (MACINTOSH, BIG5, GB2312, KSC5601, JOHAB, ISO8859-n, ASCII) are
// listed.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace dxf {

struct CodePage {
    std::string name;     // as iconv knows it: "CP936"
    unsigned number = 0;  // as Windows knows it: 936
};

// Empty for a name that is no code page of a drawing.
std::optional<CodePage> codePageOf(std::string_view dxfName);

}  // namespace dxf

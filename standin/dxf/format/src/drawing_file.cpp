/*
 * Decides from the first 4096 bytes whether a file looks like a DXF drawing, binary or text,
 * without checking the rest. A file that cannot be opened reads as no bytes and gives false.
 */
#include "dxf/drawing_file.h"

#include <fstream>
#include <string>
#include <string_view>

#include "standin/text.h"

namespace dxf {
namespace {

// A line's text without its carriage return and the blanks around it.
std::string_view lineText(std::string_view line) {
    if (line.ends_with('\r')) line.remove_suffix(1);
    return standin::trimBlanks(line);
}

}  // namespace

bool isDrawingFile(const std::filesystem::path& path) {
    constexpr std::size_t kLooked = 4096;
    std::ifstream in(path, std::ios::binary);
    std::string head(kLooked, '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<std::size_t>(in.gcount()));
    std::string_view text = head;
    if (text.starts_with("AutoCAD Binary DXF")) return true;
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    const std::size_t start = text.find_first_not_of(" \t\r\n");
    if (start == std::string_view::npos) return false;
    text.remove_prefix(start);
    const std::size_t firstEnd = text.find('\n');
    // A code line not finished within the bytes read cannot be judged and counts as no drawing.
    if (firstEnd == std::string_view::npos) return false;
    const std::string_view code = lineText(text.substr(0, firstEnd));
    // A group 999 is a comment, which may stand before the first section, so its code alone is
    // enough.
    if (code == "999") return true;
    const std::string_view rest = text.substr(firstEnd + 1);
    const std::string_view value = lineText(rest.substr(0, rest.find('\n')));
    return code == "0" && value == "SECTION";
}

}  // namespace dxf

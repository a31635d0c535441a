/*
 * Decides whether a browser's file name can be used as it stands, and derives the numbered
 * variants for when it is taken. checkUploadName() alters nothing: it returns the same bytes or
 * the first reason for refusal. numberedName() relies on that check having passed, because it
 * splits off the last four bytes without looking at them.
 */
#include "upload_name.h"

#include <array>

#include "standin/text.h"
#include "standin/utf.h"

namespace tvrhost {

namespace {

constexpr std::size_t kLongestName = 255;

// The stem up to its first dot, as Windows reads a device name ("con.backup.dxf" is CON too).
bool reservedOnWindows(std::string_view name) {
    // Without a dot, find gives npos and the whole name is the stem. "con .dxf" then loses its
    // space and matches CON.
    std::string_view stem = name.substr(0, name.find('.'));
    while (!stem.empty() && stem.back() == ' ') stem.remove_suffix(1);
    for (std::string_view device : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"}) {
        if (standin::equalsIgnoringAsciiCase(stem, device)) return true;
    }
    if (stem.size() == 4 && (standin::equalsIgnoringAsciiCase(stem.substr(0, 3), "COM") ||
                             standin::equalsIgnoringAsciiCase(stem.substr(0, 3), "LPT"))) {
        return stem[3] >= '0' && stem[3] <= '9';
    }
    return false;
}

}  // namespace

standin::Result<std::string> checkUploadName(std::string_view name) {
    using standin::Failure;
    if (name.empty()) return Failure{"the file has no name"};
    if (name.size() > kLongestName) {
        return Failure{"a file name is at most " + std::to_string(kLongestName) + " bytes"};
    }
    if (standin::toUtf8(standin::fromUtf8(name)) != name) {
        return Failure{"the file's name is not UTF-8"};
    }
    // Unsigned, so that the bytes of a non-ASCII character (0x80 and up) are not negative and
    // taken for control characters.
    for (unsigned char c : name) {
        if (c < 0x20 || c == 0x7F) return Failure{"a file name has no control characters"};
        if (c == '/' || c == '\\') return Failure{"a plain file name, not a path"};
        if (std::string_view("<>:\"|?*").find(static_cast<char>(c)) != std::string_view::npos) {
            return Failure{"a file name has none of < > : \" | ? *"};
        }
    }
    if (name == "." || name == "..") return Failure{"a plain file name, not a path"};
    if (name.back() == '.' || name.back() == ' ') {
        return Failure{"a file name does not end in a dot or a space"};
    }
    if (reservedOnWindows(name)) return Failure{"that name is a device's on Windows"};
    // At least five bytes, so ".dxf" with nothing before it is refused.
    if (name.size() < 5 ||
        !standin::equalsIgnoringAsciiCase(name.substr(name.size() - 4), ".dxf")) {
        return Failure{"only DXF drawings (.dxf) are opened"};
    }
    return std::string(name);
}

std::string numberedName(const std::string& name, int n) {
    if (n <= 1) return name;
    // For "plan.dxf" and 2, dot is 4 and the result "plan (2).dxf"; "PLAN.DXF" keeps its capitals.
    const std::size_t dot = name.size() - 4;  // a checked name ends in .dxf
    return name.substr(0, dot) + " (" + std::to_string(n) + ")" + name.substr(dot);
}

}  // namespace tvrhost

// Paths as the stand-in's UTF-8 texts, both ways. std::filesystem's own string() and its
// constructor from std::string use the ANSI code page on Windows, which cannot hold a Chinese
// name on most machines; these use UTF-8 on every platform (on Linux they change nothing).
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace standin {

std::filesystem::path pathFromUtf8(std::string_view utf8);
std::string utf8Of(const std::filesystem::path& path);

}  // namespace standin

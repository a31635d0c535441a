#include "line_reader.h"

#include <utility>

namespace tvrhost {

namespace {

bool isSkipped(const std::string& line) {
    std::size_t first = line.find_first_not_of(" \t");
    return first == std::string::npos || line[first] == '#';
}

// Echoed answers are set apart from a prompt that ends without a space, such as the
// command's "选择第一个桩号:".
std::string separator(const std::string& prompt) {
    if (prompt.empty()) return "";
    char last = prompt.back();
    return last == ' ' || last == '\n' ? "" : " ";
}

}  // namespace

LineReader::LineReader(std::istream& in, std::string name, bool interactive, Print print,
                       Print record)
    : in_(in),
      name_(std::move(name)),
      interactive_(interactive),
      print_(std::move(print)),
      record_(std::move(record)) {}

std::optional<std::string> LineReader::read(const std::string& prompt, bool shown) {
    if (failed_) return std::nullopt;
    std::string line;
    for (bool first = true;; first = false) {
        if (interactive_ && !(first && shown)) {
            // Asked again after a blank line: the prompt without its leading line feeds.
            std::size_t start = first ? 0 : prompt.find_first_not_of("\r\n");
            print_(start == std::string::npos ? "" : prompt.substr(start));
        }
        if (!std::getline(in_, line)) {
            // The end of a typed session leaves the cursor after the prompt.
            if (interactive_) print_("\n");
            return std::nullopt;
        }
        ++line_;
        if (line_ == 1 && line.starts_with("\xEF\xBB\xBF")) line.erase(0, 3);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!isSkipped(line)) break;
    }
    if (interactive_) {
        record_(line + "\n");
    } else {
        print_((shown ? "" : prompt) + separator(prompt) + line + "\n");
    }
    return line;
}

std::string LineReader::where() const { return name_ + ":" + std::to_string(line_); }

void LineReader::fail(const std::string& message) {
    print_(message + "\n");
    failed_ = true;
}

}  // namespace tvrhost

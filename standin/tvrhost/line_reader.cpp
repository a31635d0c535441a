/*
 * Fetches lines from a LineSource until one is worth returning, and keeps the transcript in step
 * with what the screen shows. read() loops past blank lines, comments and, at a terminal, overlong
 * lines; other outcomes go straight back to the caller. Each line taken from the source counts in
 * line_, which where() reports. fail() sets failed_ for good, and read() then returns End without
 * touching the source.
 */
#include "line_reader.h"

#include <cstdio>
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
    // Must come first: back() on an empty string is undefined.
    if (prompt.empty()) return "";
    char last = prompt.back();
    return last == ' ' || last == '\n' ? "" : " ";
}

std::string withoutLeadingLineFeeds(const std::string& prompt) {
    std::size_t start = prompt.find_first_not_of("\r\n");
    return start == std::string::npos ? "" : prompt.substr(start);
}

}  // namespace

std::string visible(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        auto c = static_cast<unsigned char>(text[i]);
        if (c == 0x7F) {
            out += "^?";
        } else if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') {
            out += '^';
            // Adding '@' (0x40) gives the caret letter: Esc, 0x1B, becomes 0x5B, which is '['.
            out += static_cast<char>(c + '@');
        } else if (c == 0xC2 && i + 1 < text.size() &&
                   static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
            // In UTF-8, U+0080 to U+009F are C2 and then a byte equal to the code point, so C2 9B
            // becomes <U+009B>; ++i consumes that second byte.
            char name[16];
            std::snprintf(name, sizeof name, "<U+%04X>", static_cast<unsigned char>(text[++i]));
            out += name;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

LineReader::LineReader(LineSource& source, std::string name, bool interactive, Print print,
                       Print record)
    : source_(source),
      name_(std::move(name)),
      interactive_(interactive),
      print_(std::move(print)),
      record_(std::move(record)) {}

void LineReader::print(const std::string& text) const { print_(visible(text)); }

SourceLine LineReader::read(const std::string& prompt, bool shown) {
    if (failed_) return {};
    std::string line;
    for (bool first = true;; first = false) {
        // Asked again after a blank line: the prompt without its leading line feeds.
        std::string ask = first ? prompt : withoutLeadingLineFeeds(prompt);
        bool onScreen = first && shown;
        std::string last = ask;
        if (interactive_ && source_.showsPrompts()) {
            // The source shows the prompt's last line itself, so that it can redraw it.
            std::size_t cut = ask.find_last_of('\n');
            // For "Done.\nNext: " last is "Next: ": only "Done.\n" is printed here, and last is
            // just recorded, since the source puts it on the screen.
            last = cut == std::string::npos ? ask : ask.substr(cut + 1);
            if (!onScreen) {
                print_(ask.substr(0, ask.size() - last.size()));
                record_(last);
            }
        } else if (interactive_ && !onScreen) {
            print_(ask);
        }
        SourceLine got = source_.next(last, onScreen);
        switch (got.kind) {
            case SourceLine::Kind::Text:
                break;
            case SourceLine::Kind::TooLong:
                // Counted before where() is called, so that the message names this line.
                ++line_;
                if (!interactive_) {
                    fail(where() + ": the line is longer than " + std::to_string(kMaxLineBytes) +
                         " bytes");
                    return {};
                }
                print_("\nThat line is longer than " + std::to_string(kMaxLineBytes) +
                       " bytes; it was not read.\n");
                // Goes round the for loop with first false, so the prompt is shown again even if
                // the host had printed it the first time.
                continue;
            case SourceLine::Kind::Cancel:
            case SourceLine::Kind::Interrupt:
                print_("*Cancel*\n");
                return got;
            case SourceLine::Kind::Quit:
            case SourceLine::Kind::End:
                // The end of a typed session leaves the cursor after the prompt.
                if (interactive_) print_("\n");
                return got;
        }
        line = std::move(got.text);
        ++line_;
        // The mark and the carriage return go before isSkipped() looks: it knows only spaces, tabs
        // and #, so a lone carriage return would pass as text, and so would a first-line comment
        // behind the mark.
        if (line_ == 1 && line.starts_with("\xEF\xBB\xBF")) line.erase(0, 3);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!isSkipped(line)) break;
    }
    if (interactive_) {
        // Set apart from the prompt as the line editor shows it.
        record_(visible(separator(prompt) + line) + "\n");
    } else {
        // Prompt "Point:" and line "5" print as "Point: 5". When shown, the prompt is left out but
        // its separator is still printed.
        print_(visible((shown ? "" : prompt) + separator(prompt) + line + "\n"));
    }
    return {SourceLine::Kind::Text, line};
}

std::string LineReader::where() const { return name_ + ":" + std::to_string(line_); }

void LineReader::fail(const std::string& message) {
    print(message + "\n");
    failed_ = true;
}

}  // namespace tvrhost

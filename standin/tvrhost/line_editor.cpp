/*
 * Edits one line held in text_, with cursor_ kept between 0 and its size. Deleting reuses left()
 * and right() to find where a character starts and ends, so surrogate pairs are stepped over in
 * those two alone. shown_ walks the history, and show() copies a line into text_, so edits to a
 * recalled line leave the history as it was.
 */
#include "line_editor.h"

#include <algorithm>

#include "line_source.h"

namespace tvrhost {
namespace {

// A UTF-16 unit takes at least one byte in UTF-8, so a line of this many units exceeds
// kMaxLineBytes once encoded.
constexpr std::size_t kMaxUnits = kMaxLineBytes + 1;

bool isHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool isLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

bool isBlank(const std::u16string& line) {
    return line.find_first_not_of(u" \t") == std::u16string::npos;
}

}  // namespace

void LineEditor::insert(std::u16string_view text) {
    std::size_t room = kMaxUnits - std::min(text_.size(), kMaxUnits);
    if (text.size() > room) {
        text = text.substr(0, room);
        // Never half a character.
        if (!text.empty() && isHighSurrogate(text.back())) text.remove_suffix(1);
    }
    text_.insert(cursor_, text);
    cursor_ += text.size();
}

void LineEditor::left() {
    if (cursor_ == 0) return;
    --cursor_;
    // With a pair at 3 and 4, the cursor goes from 5 to 4, finds the low half there and ends at 3.
    if (cursor_ > 0 && isLowSurrogate(text_[cursor_])) --cursor_;
}

void LineEditor::right() {
    if (cursor_ == text_.size()) return;
    ++cursor_;
    if (cursor_ < text_.size() && isLowSurrogate(text_[cursor_])) ++cursor_;
}

void LineEditor::home() { cursor_ = 0; }

void LineEditor::end() { cursor_ = text_.size(); }

void LineEditor::backspace() {
    const std::size_t from = cursor_;
    left();
    text_.erase(cursor_, from - cursor_);
}

void LineEditor::erase() {
    const std::size_t from = cursor_;
    right();
    text_.erase(from, cursor_ - from);
    cursor_ = from;
}

void LineEditor::previous() {
    if (shown_ == 0) return;
    // Saved only on leaving the typed line; a further step up would otherwise overwrite it with a
    // recalled one.
    if (shown_ == history_.size()) typing_ = text_;
    show(history_[--shown_]);
}

void LineEditor::next() {
    if (shown_ == history_.size()) return;
    ++shown_;
    show(shown_ == history_.size() ? typing_ : history_[shown_]);
}

std::u16string LineEditor::enter() {
    std::u16string line = std::move(text_);
    if (!isBlank(line) && (history_.empty() || history_.back() != line)) {
        if (history_.size() == kHistoryLines) history_.pop_front();
        history_.push_back(line);
    }
    // Comes after the history has changed, so that shown_ takes its new size.
    clear();
    return line;
}

void LineEditor::clear() {
    text_.clear();
    cursor_ = 0;
    shown_ = history_.size();
    typing_.clear();
}

void LineEditor::show(const std::u16string& line) {
    text_ = line;
    cursor_ = text_.size();
}

}  // namespace tvrhost

// The line editor of a console (line_editor.h): keys as plain operations on the text, the
// cursor and the history.
#include "line_editor.h"

#include <gtest/gtest.h>

#include <string>

#include "line_source.h"
#include "standin/utf.h"

namespace tvrhost {
namespace {

// Applies keys, one character each: < and > Left and Right, { and } Home and End, ~ Backspace,
// # Delete, [ and ] Up and Down, \n Enter; any other UTF-16 unit is typed. Returns the text
// with | at the cursor, in UTF-8.
std::string afterKeys(LineEditor& editor, std::u16string_view keys) {
    for (char16_t key : keys) {
        switch (key) {
            case u'<':
                editor.left();
                break;
            case u'>':
                editor.right();
                break;
            case u'{':
                editor.home();
                break;
            case u'}':
                editor.end();
                break;
            case u'~':
                editor.backspace();
                break;
            case u'#':
                editor.erase();
                break;
            case u'[':
                editor.previous();
                break;
            case u']':
                editor.next();
                break;
            case u'\n':
                editor.enter();
                break;
            default:
                editor.insert(std::u16string_view(&key, 1));
        }
    }
    const std::u16string& text = editor.text();
    return standin::toUtf8(text.substr(0, editor.cursor())) + "|" +
           standin::toUtf8(text.substr(editor.cursor()));
}

TEST(LineEditor, KeysEditAndRecall) {
    struct Row {
        std::u16string keys;
        std::string shown;
    };
    const Row rows[] = {
        {u"lit<s", "lis|t"},
        {u"abc{x}y", "xabcy|"},
        {u"abc<<~", "|bc"},
        {u"abc<<#", "a|c"},
        {u"<~#>", "|"},
        {u"桥号<<>", "桥|号"},
        // A character outside the BMP is a pair of units, moved over and deleted whole.
        {u"a😀b<<", "a|😀b"},
        {u"a😀~", "a|"},
        {u"a😀<#", "a|"},
        {u"a😀<<>>", "a😀|"},
        // Up shows older lines, Down newer ones, then the line that was being typed.
        {u"one\ntwo\n[", "two|"},
        {u"one\ntwo\n[[[", "one|"},
        {u"one\ntwo\n[[]", "two|"},
        {u"one\ntwo\nthr[[]]", "thr|"},
        // A recalled line is edited as a copy; the history keeps it as it was.
        {u"one\n[x\n[[", "one|"},
        {u"one\n[x\n[", "onex|"},
        // Blank lines and a repeat of the newest line are not kept.
        {u"one\none\n  \n[[", "one|"},
        {u"[", "|"},
    };
    for (const Row& row : rows) {
        LineEditor editor;
        EXPECT_EQ(afterKeys(editor, row.keys), row.shown) << "keys: " << standin::toUtf8(row.keys);
    }
}

TEST(LineEditor, EnterAndClearStartAnEmptyLine) {
    LineEditor editor;
    afterKeys(editor, u"pick 85<<");
    EXPECT_EQ(editor.enter(), u"pick 85");
    EXPECT_EQ(afterKeys(editor, u""), "|");
    afterKeys(editor, u"pick 8C[");
    editor.clear();
    EXPECT_EQ(afterKeys(editor, u"[]"), "|");
    EXPECT_EQ(afterKeys(editor, u"["), "pick 85|");
}

// A paste of any size keeps one unit more than a line may have, so that the line is known to be
// too long, and never half of a pair; the history keeps its newest lines.
TEST(LineEditor, TextAndHistoryAreBounded) {
    LineEditor editor;
    editor.insert(std::u16string(kMaxLineBytes + 100, u'x'));
    EXPECT_EQ(editor.text().size(), kMaxLineBytes + 1);
    editor.insert(u"y");
    EXPECT_EQ(editor.text().size(), kMaxLineBytes + 1);

    LineEditor pairs;
    pairs.insert(std::u16string(kMaxLineBytes, u'x'));
    pairs.insert(u"😀");
    EXPECT_EQ(pairs.text().size(), kMaxLineBytes);

    LineEditor history;
    for (std::size_t i = 0; i <= LineEditor::kHistoryLines; ++i) {
        history.insert(standin::fromUtf8(std::to_string(i)));
        history.enter();
    }
    for (std::size_t i = 0; i < LineEditor::kHistoryLines + 10; ++i) history.previous();
    EXPECT_EQ(history.text(), u"1");
}

}  // namespace
}  // namespace tvrhost

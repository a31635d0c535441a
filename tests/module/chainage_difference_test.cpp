// The tvr command run in-process against the stand-in: the worked examples in both pick
// orders, every way a run can fail, and what each run leaves behind (transcript, drawing,
// open entities, host resources).
#include "command/chainage_difference.h"

#include <gtest/gtest.h>

#include <string>

#include "drawing_fixture.h"
#include "standin/host_resources.h"
#include "standin/inspect.h"

namespace {

using standin::InputEvent;
using tvr_test::utf8;

// The command's output is compared whole, so the line breaks are part of these texts: the first
// prompt opens with \n, the second with none, and the four messages with \r\n. The first label has
// separate messages for an empty text and for one without a usable number; the second has one
// message for both.
const std::string kFirstPrompt = "\n选择第一个桩号:";
const std::string kSecondPrompt = "选择第二个桩号:";
const std::string kFirstEmpty = "\r\n选择的第一个文字为空:";
const std::string kFirstNoNumber = "\r\n选择的第一个文字无法提取有效数字:";
const std::string kSecondInvalid = "\r\n选择的第二个文字不合理:";
const std::string kNotCreated = "\r\n创建结果失败";
// Differs from the positions the tests give their labels, so a copy left where its source stands
// fails the position check.
const AcGePoint3d kClick{100, 200, 0};

// A snapshot of the host's live objects: the member initialisers read the counters when an object
// is constructed. Two objects made at different times are equal only if nothing was gained or lost
// between them.
struct Resources {
    int sets = standin::liveSelectionSets();
    int buffers = standin::liveResultBuffers();
    int texts = standin::liveTextBuffers();
    bool operator==(const Resources&) const = default;
};

class ChainageDifferenceTest : public tvr_test::DrawingTest {
  protected:
    // Runs the command once with the user's answers spelt as letters: f and s pick the first
    // and second label, l picks a line, x is escape, n a pick that hits nothing, e a failing
    // selection, c a click at kClick, d a failing drag. Checks what every run must leave: no
    // entity open, no host resource held, the picked labels unchanged, and at most one new
    // label. Gives the new label (null when there is none).
    const AcDbEntity* run(AcDbObjectId first, AcDbObjectId second, const std::string& answers) {
        // Added on every run, even without an l among the answers, and before the entities are
        // counted, so it is not taken for a new label.
        const AcDbObjectId line = addLine();
        for (char answer : answers) {
            // The answers are queued here before the command starts, and it takes them in this
            // order. So "fsc" picks both labels and then clicks, and "fx" escapes at the second
            // pick.
            switch (answer) {
                case 'f':
                    input.push(pick(first));
                    break;
                case 's':
                    input.push(pick(second));
                    break;
                case 'l':
                    input.push(pick(line));
                    break;
                case 'x':
                    input.push(standin::cancel());
                    break;
                case 'n':
                    input.push(withKind(InputEvent::Kind::PickNothing));
                    break;
                case 'e':
                    input.push(withKind(InputEvent::Kind::HostError));
                    break;
                case 'c':
                    input.push(standin::clickAt(kClick.x, kClick.y));
                    break;
                case 'd':
                    input.push(withKind(InputEvent::Kind::Fail, -5));
                    break;
                default:
                    ADD_FAILURE() << "unknown answer " << answer;
            }
        }
        // Kept as strings, not as entity pointers, so that a change made to a label during the run
        // shows in the comparison below.
        const std::string firstBefore = labelText(peek(first));
        const std::string secondBefore = labelText(peek(second));
        const std::size_t before = entityCount();
        // Taken directly before the command, so objects that already exist are not counted against
        // it.
        const Resources held;

        tvr::runChainageDifference();

        EXPECT_EQ(database.openCount(), 0);
        EXPECT_EQ(Resources(), held);
        // An answer left over means that the command stopped earlier than the test expects. If it
        // ended after the first pick of "fsc", two answers would remain.
        EXPECT_TRUE(input.empty()) << "the run ignored some of the user's answers";
        EXPECT_EQ(labelText(peek(first)), firstBefore);
        EXPECT_EQ(labelText(peek(second)), secondBefore);
        // Zero is allowed as well, since failed runs share this check; the caller tells the cases
        // apart by the pointer returned.
        EXPECT_LE(entityCount(), before + 1);
        return added(before);
    }
};

// A label counts as the number spelt by its digits and points, with everything else dropped:
// K1+200.50 is 1200.50 and K1+050 is 1050, which gives 150.50. Digits further on join in, so
// "K1+200.50 L=20" is 1200.5020 and differs from 1200.5 by 0.0020.
struct Example {
    std::u16string first, second;
    // Has no sign, and as many decimals as the label with more of them: 1200.5 and 1200.25 give
    // 0.25, while 1200.50 and 1200.5 give 0.00. A minus in a label is dropped too, so -12.5
    // against 2.25 gives 10.25 and not 14.75.
    std::string result;
};

// Pairs of labels and the difference that the command puts on the copy, whichever label the
// user picks first.
const Example kExamples[] = {
    {u"K1+200.50", u"K1+050", "150.50"},
    {u"K2+000", u"K1+350", "650"},
    {u"K1+200.5", u"K1+200.25", "0.25"},
    {u"K10+000", u"K9+999.9", "0.1"},
    {u"K1+200.3", u"K1+200", "0.3"},
    {u"K0+050", u"K0+000", "50"},
    {u".5", u"K0+000", "0.5"},
    {u"K1+200.50", u"K1+200.5", "0.00"},
    {u"-12.5", u"K0+002.25", "10.25"},
    {u"K1+200.50 L=20", u"K1+200.5", "0.0020"},
    {u"K999999+999", u"K0+000", "999999999"},
    {u"K2147483+648", u"K0+001", "2147483647"},
    {u"K99999999999+000", u"K0+001", "99999999998999"},
    {u"K1234567890123+456.789", u"K0+000.001", "1234567890123456.788"},
};

// The last rows rule out narrow arithmetic: 2147483648 does not fit a signed 32-bit integer, and
// 1234567890123456.789 has more digits than a double keeps, yet its last decimal must come out
// right.
TEST_F(ChainageDifferenceTest, WorkedExamplesInBothPickOrders) {
    for (const Example& example : kExamples) {
        // Swapping changes only which label is picked first, so the result must stay the same
        // while the source of the copy changes.
        for (bool swapped : {false, true}) {
            const AcDbObjectId a = addText(example.first, {1, 2, 0});
            const AcDbObjectId b = addText(example.second, {5, 6, 0});
            const AcDbObjectId first = swapped ? b : a;
            const AcDbObjectId second = swapped ? a : b;
            // Earlier rows leave their prompts in the transcript, which is compared whole below.
            session.clearTranscript();
            const AcDbEntity* label = run(first, second, "fsc");
            const std::string row = utf8(example.first) + " / " + utf8(example.second) +
                                    (swapped ? " (second label picked first)" : "");
            // Must stop the test here, because the label is used as an entity further down.
            ASSERT_NE(label, nullptr) << row;
            EXPECT_EQ(labelText(label), example.result) << row;
            EXPECT_EQ(transcript(), kFirstPrompt + kSecondPrompt) << row;
            // The copy is made from the label picked first, and placed where the user clicked.
            const AcDbText* copy = AcDbText::cast(label);
            ASSERT_NE(copy, nullptr) << row;
            EXPECT_EQ(standin::cloneSource(*copy), first.handle()) << row;
            EXPECT_TRUE(copy->position().isEqualTo(kClick)) << row;
        }
    }
}

// Zero keeps the decimals of the label, and picking one entity for both operands is a valid run.
TEST_F(ChainageDifferenceTest, SameLabelPickedTwiceGivesZero) {
    const AcDbObjectId decimal = addText(u"K1+200.50");
    EXPECT_EQ(labelText(run(decimal, decimal, "fsc")), "0.00");
    const AcDbObjectId whole = addText(u"K1+050");
    EXPECT_EQ(labelText(run(whole, whole, "fsc")), "0");
}

TEST_F(ChainageDifferenceTest, ResultCopiesFirstLabelWithOnlyTheResultText) {
    const AcDbObjectId first = addText(u"K1+200.50", {7, 8, 0});
    // An MTEXT as second label shows that the kind of the copy follows the first. Its colour code
    // has to be removed before the digits are read, or \C1;K1+050 would count as 11050.
    const AcDbObjectId second = addMText(u"{\\C1;K1+050}");
    const AcDbText* copy = AcDbText::cast(run(first, second, "fsc"));
    ASSERT_NE(copy, nullptr);
    const auto* source = AcDbText::cast(peek(first));
    EXPECT_EQ(utf8(standin::text(*copy)), "150.50");
    EXPECT_EQ(standin::layer(*copy), standin::layer(*source));
    EXPECT_EQ(copy->colorIndex(), source->colorIndex());
    EXPECT_EQ(copy->height(), source->height());
    EXPECT_EQ(copy->rotation(), source->rotation());
    EXPECT_EQ(standin::styleName(*copy), standin::styleName(*source));
    // run compares only the texts of the picked labels, so the source's position is checked here.
    EXPECT_TRUE(source->position().isEqualTo({7, 8, 0}));
}

TEST_F(ChainageDifferenceTest, MTextLabelsAreReadDecodedAndCopiedWithoutFormatCodes) {
    const AcDbObjectId first = addMText(u"{\\fSimSun|b0|i0|c134|p2;K1+200.50}", {3, 4, 0});
    // Without its codes this is K1+200, and 1200.50 less 1200 gives 0.50. Left in, the digits of
    // \A1 and \H0.7x would join the number.
    const AcDbObjectId second = addMText(u"\\A1;K1+\\H0.7x;200");
    const AcDbMText* copy = AcDbMText::cast(run(first, second, "fsc"));
    ASSERT_NE(copy, nullptr);
    // The copy holds the bare number: the braces and the font code of its source are gone.
    EXPECT_EQ(utf8(standin::contents(*copy)), "0.50");
    EXPECT_EQ(copy->attachment(), AcDbMText::kMiddleCenter);
    EXPECT_EQ(copy->textHeight(), 4);
    EXPECT_TRUE(copy->location().isEqualTo(kClick));
    EXPECT_EQ(transcript(), kFirstPrompt + kSecondPrompt);
}

struct FailedRun {
    const char* name;
    // Spaces alone are not an empty text and get the message about a missing number. A trailing
    // point is refused, although a leading one, as in .5, is accepted in kExamples. Full-width
    // digits do not count as digits.
    std::u16string first, second;
    // Ends where the command is expected to give up. A bad first text has just "f", because it is
    // refused before the second prompt appears.
    std::string answers;
    // Cancelled, missed or failed picks and drags add no message, so these rows end with the
    // prompts.
    std::string transcript;
};

// Runs that end without a new label, with the whole command line they leave.
const FailedRun kFailedRuns[] = {
    {"first pick cancelled", u"K1+200", u"K1+100", "x", kFirstPrompt},
    {"first pick hits nothing", u"K1+200", u"K1+100", "n", kFirstPrompt},
    {"first pick fails", u"K1+200", u"K1+100", "e", kFirstPrompt},
    {"first pick on a line", u"K1+200", u"K1+100", "l", kFirstPrompt},
    {"first text empty", u"", u"K1+100", "f", kFirstPrompt + kFirstEmpty},
    {"first text trailing point", u"K1+200.", u"K1+100", "f", kFirstPrompt + kFirstNoNumber},
    {"first text two points", u"K1+200.5.1", u"K1+100", "f", kFirstPrompt + kFirstNoNumber},
    {"first text no digit", u"KM+ABC", u"K1+100", "f", kFirstPrompt + kFirstNoNumber},
    {"first text spaces only", u"   ", u"K1+100", "f", kFirstPrompt + kFirstNoNumber},
    {"first text full-width digits", u"１２３", u"K1+100", "f", kFirstPrompt + kFirstNoNumber},
    {"second pick cancelled", u"K1+200", u"K1+100", "fx", kFirstPrompt + kSecondPrompt},
    {"second pick hits nothing", u"K1+200", u"K1+100", "fn", kFirstPrompt + kSecondPrompt},
    {"second pick fails", u"K1+200", u"K1+100", "fe", kFirstPrompt + kSecondPrompt},
    {"second text empty", u"K1+200", u"", "fs", kFirstPrompt + kSecondPrompt + kSecondInvalid},
    {"second text trailing point", u"K1+200", u"K1+100.", "fs",
     kFirstPrompt + kSecondPrompt + kSecondInvalid},
    {"second text two points", u"K1+200", u"1..2", "fs",
     kFirstPrompt + kSecondPrompt + kSecondInvalid},
    {"second text no digit", u"K1+200", u"abc", "fs",
     kFirstPrompt + kSecondPrompt + kSecondInvalid},
    {"drag cancelled", u"K1+200", u"K1+100", "fsx", kFirstPrompt + kSecondPrompt},
    {"drag fails", u"K1+200", u"K1+100", "fsd", kFirstPrompt + kSecondPrompt},
};

TEST_F(ChainageDifferenceTest, FailedRunsPrintAtMostOneMessageAndAddNothing) {
    for (const FailedRun& row : kFailedRuns) {
        const AcDbObjectId first = addText(row.first);
        const AcDbObjectId second = addText(row.second);
        session.clearTranscript();
        // Null shows that no label was added; run itself checks that nothing stays open or held.
        EXPECT_EQ(run(first, second, row.answers), nullptr) << row.name;
        EXPECT_EQ(transcript(), row.transcript) << row.name;
    }
}

TEST_F(ChainageDifferenceTest, EmptyMTextLabelsAreReportedAsEmpty) {
    // Not empty as stored, but nothing remains once the font code is removed, so emptiness has to
    // be judged on the decoded text.
    const AcDbObjectId blank = addMText(u"{\\fArial;}");
    const AcDbObjectId good = addText(u"K1+000");
    EXPECT_EQ(run(blank, good, "f"), nullptr);
    EXPECT_EQ(transcript(), kFirstPrompt + kFirstEmpty);
    // The second run is compared with its own output only.
    session.clearTranscript();
    EXPECT_EQ(run(good, blank, "fs"), nullptr);
    EXPECT_EQ(transcript(), kFirstPrompt + kSecondPrompt + kSecondInvalid);
}

TEST_F(ChainageDifferenceTest, CopyThatTheHostCannotMakeIsReported) {
    const AcDbObjectId first = addText(u"K1+200.50");
    const AcDbObjectId second = addText(u"K1+050");
    // Both labels are good here, so the clone is the only step that can fail. The answers hold no
    // click: the command must report the failure before it asks for a place.
    session.faults().failClone = true;
    EXPECT_EQ(run(first, second, "fs"), nullptr);
    EXPECT_EQ(transcript(), kFirstPrompt + kSecondPrompt + kNotCreated);
}

TEST_F(ChainageDifferenceTest, EachRunStartsAfresh) {
    const AcDbObjectId first = addText(u"K1+200.50");
    const AcDbObjectId second = addText(u"K1+050");
    // The cancelled run must leave no first pick behind for the next one. The two full runs then
    // use the same labels in both orders, with the result of the earlier one already in the
    // drawing.
    EXPECT_EQ(run(first, second, "x"), nullptr);
    EXPECT_EQ(labelText(run(second, first, "fsc")), "150.50");
    EXPECT_EQ(labelText(run(first, second, "fsc")), "150.50");
}

}  // namespace

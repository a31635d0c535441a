// The placement jig against the stand-in's drag: where each kind of label moves, how samples
// are compared, and what each way of ending the drag does with the label.
#include "jig/text_jig.h"

#include <gtest/gtest.h>

#include <memory>

#include "drawing_fixture.h"
#include "standin/inspect.h"

namespace {

using standin::InputEvent;

// The caller owns the label until it releases it to a jig for a drag.
std::unique_ptr<AcDbText> textAt(AcGePoint3d position) {
    auto text = std::make_unique<AcDbText>();
    text->setTextString(ACRX_T("150.50"));
    text->setPosition(position);
    return text;
}

// Gives the two points separate values, so a test can tell which one the jig takes as the anchor.
std::unique_ptr<AcDbText> justifiedText(AcDb::TextHorzMode mode, AcGePoint3d position,
                                        AcGePoint3d alignment) {
    auto text = textAt(position);
    text->setHorizontalMode(mode);
    text->setAlignmentPoint(alignment);
    return text;
}

std::unique_ptr<AcDbMText> mtextAt(AcGePoint3d location) {
    auto mtext = std::make_unique<AcDbMText>();
    mtext->setContents(ACRX_T("150.50"));
    mtext->setLocation(location);
    return mtext;
}

// However a drag ends, appended or deleted, no entity may stay open afterwards.
class TextJigTest : public tvr_test::DrawingTest {
  protected:
    void TearDown() override { EXPECT_EQ(database.openCount(), 0); }
};

TEST_F(TextJigTest, SetEntityRecordsTheAnchorAsTheStartingPoint) {
    tvr::GTextJig jig;
    EXPECT_EQ(jig.entity(), nullptr);
    EXPECT_TRUE(jig.currentPoint().isEqualTo(AcGePoint3d::kOrigin));

    auto text = textAt({1, 2, 3});
    // No drag is run in this test, so the unique_ptr stays the owner; setEntity by itself must not
    // take the label over.
    jig.setEntity(text.get());
    EXPECT_EQ(jig.entity(), text.get());
    EXPECT_TRUE(jig.insertionPoint().isEqualTo({1, 2, 3}));
    EXPECT_TRUE(jig.currentPoint().isEqualTo({1, 2, 3}));

    auto centred = justifiedText(AcDb::kTextCenter, {1, 2, 0}, {4, 5, 0});
    jig.setEntity(centred.get());
    // For centred text the anchor is the alignment point (4, 5), not the position (1, 2).
    EXPECT_TRUE(jig.insertionPoint().isEqualTo({4, 5, 0}));

    auto mtext = mtextAt({6, 7, 0});
    jig.setEntity(mtext.get());
    EXPECT_TRUE(jig.insertionPoint().isEqualTo({6, 7, 0}));
    EXPECT_TRUE(jig.currentPoint().isEqualTo({6, 7, 0}));

    const std::unique_ptr<AcDbEntity> line = standin::makeEntity(u"LINE");
    jig.setEntity(line.get());
    EXPECT_EQ(jig.entity(), line.get());
    // A line has no anchor to read, so the point of the previous label, (6, 7), stays in place
    // although the entity changed.
    EXPECT_TRUE(jig.insertionPoint().isEqualTo({6, 7, 0}));
}

// Runs one drag of a label with the given answers; gives startDrag's result.
int dragLabel(tvr::GTextJig& jig, AcDbEntity* label) {
    // Callers pass a released pointer: after the drag the label is either in the drawing or
    // deleted, so they must not delete it themselves.
    jig.setEntity(label);
    return jig.startDrag();
}

TEST_F(TextJigTest, AcceptedDragAppendsTheLabelWhereTheUserClicked) {
    auto* text = textAt({1, 2, 0}).release();
    script({standin::moveTo(50, 60), standin::clickAt(70, 80, 1)});
    {
        // The jig goes out of scope before the label is examined, which shows that an accepted
        // label outlives it.
        tvr::GTextJig jig;
        EXPECT_EQ(dragLabel(jig, text), RTNORM);
        EXPECT_EQ(jig.entity(), text);
        EXPECT_EQ(standin::cursorType(jig), AcEdJig::kCrosshair);
        EXPECT_EQ(standin::inputControls(jig), 0xE0);
    }
    ASSERT_EQ(entityCount(), 1u);
    // The drawing holds the very object that was dragged, not a copy of it.
    EXPECT_EQ(added(0), text);
    // The final click decides, including its z of 1; the earlier sample at (50, 60) leaves no
    // trace.
    EXPECT_TRUE(text->position().isEqualTo({70, 80, 1}));
    EXPECT_EQ(labelText(text), "150.50");
}

TEST_F(TextJigTest, ClickOnTheStartingPointKeepsTheLabelThere) {
    const struct {
        const char* name;
        AcGePoint3d start, click;
    } rows[] = {
        {"label at the origin, click at the origin", {0, 0, 0}, {0, 0, 0}},
        {"click on the label's own place", {5, 6, 0}, {5, 6, 0}},
        {"click within the tolerance", {5, 6, 0}, {5 + 1e-12, 6, 0}},
        {"label elsewhere, click at the origin", {5, 6, 0}, {0, 0, 0}},
    };
    for (const auto& row : rows) {
        // Labels of earlier rows stay in the drawing, so the count before the drag is the index of
        // this row's label.
        const std::size_t before = entityCount();
        auto* mtext = mtextAt(row.start).release();
        // There is no move before the click. In the first three rows the sampler therefore sees
        // nothing but an unchanged point, and the label must still be appended.
        script({standin::clickAt(row.click.x, row.click.y, row.click.z)});
        tvr::GTextJig jig;
        EXPECT_EQ(dragLabel(jig, mtext), RTNORM) << row.name;
        EXPECT_EQ(added(before), mtext) << row.name;
        // The comparison has a tolerance of its own, so in the third row both x = 5 and x = 5 +
        // 1e-12 pass.
        EXPECT_TRUE(mtext->location().isEqualTo(row.click)) << row.name;
    }
}

// Records what the jig's sampler tells the host, sample by sample.
struct RecordingJig : tvr::GTextJig {
    DragStatus sampler() override {
        // The base class does the work and its status is passed on unchanged, so the drag runs as
        // it would with a plain jig.
        const DragStatus status = GTextJig::sampler();
        statuses.push_back(status);
        return status;
    }
    std::vector<int> statuses;
};

TEST_F(TextJigTest, SampleEqualToThePreviousOneIsNoChange) {
    auto* mtext = mtextAt({5, 6, 0}).release();
    script({standin::moveTo(5, 6), standin::moveTo(8, 9), standin::moveTo(8, 9 + 1e-12),
            standin::moveTo(8, 9 + 1e-6), standin::moveTo(0, 0), standin::moveTo(0, 0),
            standin::clickAt(0, 0)});
    RecordingJig jig;
    jig.setEntity(mtext);
    EXPECT_EQ(jig.startDrag(), RTNORM);
    // From the start (5, 6): the same point gives -6 for no change, (8, 9) gives 0, 1e-12 further
    // is within tolerance and gives -6, 1e-6 further gives 0. The origin is new and gives 0, then
    // repeats twice for -6, the second time as the click.
    EXPECT_EQ(jig.statuses, (std::vector<int>{-6, 0, -6, 0, 0, -6, -6}));
    EXPECT_EQ(added(0), mtext);
    EXPECT_TRUE(mtext->location().isEqualTo(AcGePoint3d::kOrigin));
}

TEST_F(TextJigTest, TextLabelsMoveByTheirAnchor) {
    const struct {
        const char* name;
        AcDb::TextHorzMode horizontal;
        AcDb::TextVertMode vertical;
        AcGePoint3d position, alignment;
        AcGePoint3d movedPosition, movedAlignment;
    } rows[] = {
        {"left baseline",
         AcDb::kTextLeft,
         AcDb::kTextBase,
         {1, 1, 0},
         {9, 9, 0},
         {100, 200, 0},
         {9, 9, 0}},
        {"centred",
         AcDb::kTextCenter,
         AcDb::kTextBase,
         {1, 1, 0},
         {4, 2, 0},
         {97, 199, 0},
         {100, 200, 0}},
        {"middle",
         AcDb::kTextMid,
         AcDb::kTextBase,
         {1, 1, 0},
         {4, 2, 0},
         {97, 199, 0},
         {100, 200, 0}},
        {"top right",
         AcDb::kTextRight,
         AcDb::kTextTop,
         {1, 1, 0},
         {4, 2, 0},
         {97, 199, 0},
         {100, 200, 0}},
        {"left bottom",
         AcDb::kTextLeft,
         AcDb::kTextBottom,
         {1, 1, 0},
         {1, 2, 0},
         {100, 199, 0},
         {100, 200, 0}},
        {"aligned",
         AcDb::kTextAlign,
         AcDb::kTextBase,
         {1, 1, 0},
         {11, 1, 0},
         {90, 200, 0},
         {100, 200, 0}},
        {"fit",
         AcDb::kTextFit,
         AcDb::kTextBase,
         {1, 1, 0},
         {11, 1, 0},
         {90, 200, 0},
         {100, 200, 0}},
    };
    for (const auto& row : rows) {
        const std::size_t before = entityCount();
        auto* text = textAt(row.position).release();
        text->setHorizontalMode(row.horizontal);
        text->setVerticalMode(row.vertical);
        text->setAlignmentPoint(row.alignment);
        // The sample at (30, 30) would show up in the result if shifts added up wrongly between
        // samples.
        script({standin::moveTo(30, 30), standin::clickAt(100, 200)});
        tvr::GTextJig jig;
        EXPECT_EQ(dragLabel(jig, text), RTNORM) << row.name;
        EXPECT_EQ(added(before), text) << row.name;
        // The whole label shifts by the way its anchor travels. Centred: from (4, 2) to (100, 200)
        // is (96, 198), which takes the position from (1, 1) to (97, 199). Left baseline text is
        // anchored at its position instead, which lands on the click while the alignment point
        // stays at (9, 9).
        EXPECT_TRUE(text->position().isEqualTo(row.movedPosition)) << row.name;
        EXPECT_TRUE(text->alignmentPoint().isEqualTo(row.movedAlignment)) << row.name;
        // Moving must not change the justification, since that decides which of the two points is
        // the anchor.
        EXPECT_EQ(text->horizontalMode(), row.horizontal) << row.name;
        EXPECT_EQ(text->verticalMode(), row.vertical) << row.name;
        EXPECT_EQ(labelText(text), "150.50") << row.name;
    }
}

TEST_F(TextJigTest, CancelledOrFailedDragDeletesTheLabel) {
    const struct {
        const char* name;
        std::vector<InputEvent> answers;
        // Running out of input counts as a cancel, and the failure statuses -5, -3 and -9 all come
        // back as RTERROR.
        int result;
    } rows[] = {
        {"escape at once", {standin::cancel()}, RTCAN},
        {"escape after moving", {standin::moveTo(3, 4), standin::cancel()}, RTCAN},
        {"end of input", {}, RTCAN},
        {"drag fails", {withKind(InputEvent::Kind::Fail, -5)}, RTERROR},
        {"drag fails with another status", {withKind(InputEvent::Kind::Fail, -3)}, RTERROR},
        {"drag fails after moving",
         {standin::moveTo(3, 4), withKind(InputEvent::Kind::Fail, -9)},
         RTERROR},
    };
    for (const auto& row : rows) {
        for (const InputEvent& answer : row.answers) input.push(answer);
        tvr::GTextJig jig;
        // Deleting the label is the jig's job: the sanitizer build reports a leak otherwise.
        EXPECT_EQ(dragLabel(jig, mtextAt({1, 2, 0}).release()), row.result) << row.name;
        // The label is gone, so the jig must not keep a pointer to it.
        EXPECT_EQ(jig.entity(), nullptr) << row.name;
        // Nothing is appended in any row, so the count stays 0 throughout the loop.
        EXPECT_EQ(entityCount(), 0u) << row.name;
        // An empty queue shows that the drag went on to the ending answer and did not stop at the
        // move before it.
        EXPECT_TRUE(input.empty()) << row.name;
    }
}

}  // namespace

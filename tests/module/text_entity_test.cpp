// Picking, reading and copying labels against the stand-in: the prompts and filter the host
// is given, what comes back for each kind of entity, and that nothing stays open or held.
#include "command/text_entity.h"

#include <gtest/gtest.h>

#include "drawing_fixture.h"
#include "standin/host_resources.h"
#include "standin/inspect.h"

namespace {

using standin::InputEvent;
using tvr_test::utf8;

// Each test ends with a balance: no entity left open, and as many selection sets, result buffers
// and text buffers alive as at the start. Locals of the test body are gone by then, so copies held
// there do not count.
class TextEntityTest : public tvr_test::DrawingTest {
  protected:
    void TearDown() override {
        EXPECT_EQ(database.openCount(), 0);
        EXPECT_EQ(standin::liveSelectionSets(), sets_);
        EXPECT_EQ(standin::liveResultBuffers(), buffers_);
        EXPECT_EQ(standin::liveTextBuffers(), texts_);
    }

    // Erases the entity but leaves its id in the caller's hands, which is how a test gets an id
    // that can no longer be opened. The close is needed for the open count checked in TearDown.
    void erase(AcDbObjectId id) {
        AcDbEntity* entity = nullptr;
        ASSERT_EQ(acdbOpenAcDbEntity(entity, id, AcDb::kForWrite), Acad::eOk);
        entity->erase();
        entity->close();
    }

  private:
    // These initialisers run when the fixture is constructed, before the test body, and so give
    // the starting counts.
    int sets_ = standin::liveSelectionSets();
    int buffers_ = standin::liveResultBuffers();
    int texts_ = standin::liveTextBuffers();
};

TEST_F(TextEntityTest, PickShowsThePromptOfTheMode) {
    const AcDbObjectId label = addText(u"K1+200");
    const struct {
        int mode;
        std::string prompt;
    } rows[] = {
        {1, "\n选择第一个桩号:"}, {2, "选择第二个桩号:"},    {0, "\n选择第一个桩号:"},
        {3, "\n选择第一个桩号:"}, {-1, "\n选择第一个桩号:"},
    };
    // Mode 2 alone gives the second prompt; 0, 3 and -1 fall back to the first. The first prompt
    // starts on a new line, the second continues the current one.
    for (const auto& row : rows) {
        session.clearTranscript();
        script({pick(label)});
        AcDbObjectId id;
        EXPECT_EQ(tvr::pickTextEntity(id, row.mode), 1) << "mode " << row.mode;
        EXPECT_EQ(id, label) << "mode " << row.mode;
        EXPECT_EQ(transcript(), row.prompt) << "mode " << row.mode;
    }
}

TEST_F(TextEntityTest, PickThatGivesNothingLeavesTheIdAlone) {
    const AcDbObjectId label = addText(u"K1+200");
    const AcDbObjectId line = addLine();
    const struct {
        const char* name;
        InputEvent event;
    } rows[] = {
        {"escape", standin::cancel()},
        {"nothing hit", withKind(InputEvent::Kind::PickNothing)},
        {"host error", withKind(InputEvent::Kind::HostError)},
        {"a line, which the filter refuses", pick(line)},
        {"empty window",
         [] {
             // The window from (-1000, -1000) to (-999, -999) lies far from both entities, so the
             // selection succeeds without finding anything.
             InputEvent window = withKind(InputEvent::Kind::Window);
             window.point = {-1000, -1000, 0};
             window.corner = {-999, -999, 0};
             return window;
         }()},
    };
    for (const auto& row : rows) {
        script({row.event});
        // Starts as a real id, so that overwriting it would show, even with a null id.
        AcDbObjectId id = label;
        EXPECT_EQ(tvr::pickTextEntity(id, 1), 0) << row.name;
        EXPECT_EQ(id, label) << row.name;
    }
}

TEST_F(TextEntityTest, PickOfSeveralLabelsGivesTheFirst) {
    const AcDbObjectId text = addText(u"K1+200");
    const AcDbObjectId mtext = addMText(u"K1+300");
    // The MText was added second but is handed over first, so the result shows selection order,
    // not the order in the drawing.
    script({pickBoth(mtext, text)});
    AcDbObjectId id;
    EXPECT_EQ(tvr::pickTextEntity(id, 2), 1);
    EXPECT_EQ(id, mtext);
}

TEST_F(TextEntityTest, ReadGivesTextAsStoredAndMTextDecoded) {
    const struct {
        bool mtext;
        std::u16string stored;
        std::string shown;
    } rows[] = {
        {false, u"K1+200.50", "K1+200.50"},
        {false, u"{\\C1;K1+200}", "{\\C1;K1+200}"},
        {false, u"", ""},
        {true, u"{\\fSimSun|b0|i0|c134|p2;K1+200.50}", "K1+200.50"},
        {true, u"\\A1;K1+\\H0.7x;200", "K1+200"},
        {true, u"K1\\P+200", "K1\r\n+200"},
        {true, u"", ""},
    };
    for (const auto& row : rows) {
        const AcDbObjectId id = row.mtext ? addMText(row.stored) : addText(row.stored);
        // Codes are decoded for MText alone: the same kind of braces stays as it is in a plain
        // text. In the fourth row the font code up to its semicolon and the braces vanish, leaving
        // K1+200.50; \P becomes a carriage return and line feed.
        EXPECT_EQ(utf8(tvr::readEntityText(id)), row.shown) << utf8(row.stored);
        // Reading must leave the stored contents as they were.
        EXPECT_EQ(labelText(peek(id)), utf8(row.stored));
    }
}

TEST_F(TextEntityTest, EntitiesThatCannotBeReadOrCopiedGiveNothing) {
    const AcDbObjectId erased = addText(u"K1+200");
    erase(erased);
    const AcDbObjectId line = addLine();
    // Three different reasons to refuse: a null id, an id whose entity is erased, and an entity
    // that opens but is no label.
    for (AcDbObjectId id : {AcDbObjectId(), erased, line}) {
        EXPECT_EQ(tvr::readEntityText(id), u"");
        EXPECT_EQ(tvr::makeResultText(id, u"150.50"), nullptr);
    }
    // The erased text still counts, so 2 means the text and the line, with no copy added.
    EXPECT_EQ(entityCount(), 2u);
}

TEST_F(TextEntityTest, CopyOfTextIsOutsideTheDrawingWithTheNewText) {
    const AcDbObjectId source = addText(u"K1+200.50", {7, 8, 0});
    std::unique_ptr<AcDbEntity> copy = tvr::makeResultText(source, u"150.50");
    const auto* text = AcDbText::cast(copy.get());
    ASSERT_NE(text, nullptr);
    // A null id shows that the copy has not joined the database; until it is appended, the
    // unique_ptr owns it.
    EXPECT_TRUE(text->objectId().isNull());
    EXPECT_EQ(utf8(standin::text(*text)), "150.50");
    EXPECT_TRUE(text->position().isEqualTo({7, 8, 0}));
    // Layer and height are not arguments of makeResultText, so the copy is expected to bring them
    // from the source.
    EXPECT_EQ(utf8(standin::layer(*text)), "CHAINAGE");
    EXPECT_EQ(text->height(), 3.5);
    EXPECT_EQ(labelText(peek(source)), "K1+200.50");
    EXPECT_EQ(entityCount(), 1u);
}

TEST_F(TextEntityTest, CopyOfMTextLosesTheSourceFormatCodes) {
    const std::u16string contents = u"{\\fSimSun|b0|i0|c134|p2;\\C1;K1+200.50}";
    const AcDbObjectId source = addMText(contents, {3, 4, 0});
    std::unique_ptr<AcDbEntity> copy = tvr::makeResultText(source, u"150.50");
    const auto* mtext = AcDbMText::cast(copy.get());
    ASSERT_NE(mtext, nullptr);
    EXPECT_TRUE(mtext->objectId().isNull());
    // The new text replaces the whole contents, including the font and colour codes, while the
    // place and attachment below stay those of the source.
    EXPECT_EQ(utf8(standin::contents(*mtext)), "150.50");
    EXPECT_TRUE(mtext->location().isEqualTo({3, 4, 0}));
    EXPECT_EQ(mtext->attachment(), AcDbMText::kMiddleCenter);
    EXPECT_EQ(labelText(peek(source)), utf8(contents));
}

TEST_F(TextEntityTest, CopyThatTheHostCannotMakeIsNull) {
    const AcDbObjectId text = addText(u"K1+200.50");
    const AcDbObjectId mtext = addMText(u"K1+200.50");
    // Set after both labels exist, so that the cloning inside makeResultText is what fails.
    // TearDown then checks that this path closes the source as well.
    session.faults().failClone = true;
    EXPECT_EQ(tvr::makeResultText(text, u"1"), nullptr);
    EXPECT_EQ(tvr::makeResultText(mtext, u"1"), nullptr);
}

}  // namespace

// The host's undo and redo against the database: which labels the drawing holds after each
// step, what undo and redo give back, and the states that tell what was saved.
#include "standin/undo_history.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host_fixture.h"
#include "standin/label_snapshot.h"

namespace {

// Runs actions (p place a new label, u undo, r redo) and says what each did: p3 placed label 3,
// u3 and r3 took back and brought back label 3, u- and r- did nothing. Then, after a bar, the
// labels the drawing holds (not erased), "-" for none.
std::string trace(const std::string& actions) {
    HostFixture host;
    standin::UndoHistory history(host.database);
    std::vector<AcDbObjectId> labels;
    auto number = [&](AcDbObjectId id) {
        for (std::size_t i = 0; i < labels.size(); ++i) {
            if (labels[i] == id) return std::to_string(i + 1);
        }
        return std::string("?");
    };
    std::string out;
    for (char action : actions) {
        std::optional<AcDbObjectId> id;
        if (action == 'p') {
            labels.push_back(host.addText(u"100", {0, 0, 0}));
            history.placed(labels.back());
            id = labels.back();
        } else {
            id = action == 'u' ? history.undo() : history.redo();
        }
        out += std::string(1, action) + (id ? number(*id) : "-") + " ";
    }
    out += "|";
    std::string live;
    for (AcDbObjectId id : labels) {
        if (!id.isErased()) live += " " + number(id);
    }
    EXPECT_EQ(host.database.openCount(), 0) << actions;
    return out + (live.empty() ? " -" : live);
}

TEST(UndoHistory, TakesBackAndBringsBackPlacementsInOrder) {
    struct Row {
        const char* actions;
        const char* trace;
    } rows[] = {
        {"ppp", "p1 p2 p3 | 1 2 3"},
        {"pppuu", "p1 p2 p3 u3 u2 | 1"},
        {"pppuuurrr", "p1 p2 p3 u3 u2 u1 r1 r2 r3 | 1 2 3"},
        // at the bottom and at the top, nothing happens
        {"u", "u- | -"},
        {"r", "r- | -"},
        {"puu", "p1 u1 u- | -"},
        {"purr", "p1 u1 r1 r- | 1"},
        // a placement after an undo drops what was undone: it stays erased for good
        {"ppupr", "p1 p2 u2 p3 r- | 1 3"},
        {"ppuupu", "p1 p2 u2 u1 p3 u3 | -"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(trace(row.actions), row.trace) << "actions: " << row.actions;
    }
}

// A state names what the drawing holds: undo and redo come back to states seen before, a
// placement after an undo makes a state never seen.
TEST(UndoHistory, StatesRepeatOnlyForTheSameDrawing) {
    HostFixture host;
    standin::UndoHistory history(host.database);
    const std::uint64_t opened = history.state();
    history.placed(host.addText(u"1", {0, 0, 0}));
    const std::uint64_t one = history.state();
    history.placed(host.addText(u"2", {0, 0, 0}));
    const std::uint64_t two = history.state();
    EXPECT_NE(one, opened);
    EXPECT_NE(two, one);
    history.undo();
    EXPECT_EQ(history.state(), one);
    history.undo();
    EXPECT_EQ(history.state(), opened);
    history.redo();
    history.redo();
    EXPECT_EQ(history.state(), two);
    history.undo();
    history.placed(host.addText(u"3", {0, 0, 0}));
    EXPECT_NE(history.state(), two);
    EXPECT_NE(history.state(), one);
    EXPECT_EQ(history.done().size(), 2u);
}

// Redo brings back the very entity: same id, same handle; the seed is not given back.
TEST(UndoHistory, RedoBringsBackTheSameEntity) {
    HostFixture host;
    standin::UndoHistory history(host.database);
    const AcDbObjectId id = host.addText(u"161.86", {1, 2, 0});
    history.placed(id);
    const AcDbHandle seed = host.database.handseed();
    EXPECT_EQ(history.undo(), id);
    EXPECT_TRUE(id.isErased());
    EXPECT_EQ(host.database.handseed(), seed);
    EXPECT_EQ(history.redo(), id);
    EXPECT_FALSE(id.isErased());
    EXPECT_EQ(host.database.idOf(id.handle()), id);
}

// A snapshot makes the same label again, field for field, and nothing from bytes that are no
// snapshot.
TEST(LabelSnapshot, MakesTheSameLabelAgain) {
    HostFixture host;
    auto text = std::make_unique<AcDbText>();
    text->setTextString(standin::toHost(u"K0+\xD800x").c_str());  // an unpaired surrogate
    text->setPosition({1.5, -2.25, 1e-300});
    text->setAlignmentPoint({3, 4, 0});
    text->setHorizontalMode(AcDb::kTextCenter);
    text->setVerticalMode(AcDb::kTextTop);
    text->setHeight(0.1);
    text->setRotation(-0.0);
    text->setWidthFactor(0.7);
    text->setColorIndex(3);
    standin::setStyleName(*text, u"仿宋");
    standin::setLayer(*text, u"桩号");
    standin::setInModelSpace(*text, false);
    auto mtext = std::make_unique<AcDbMText>();
    mtext->setContents(standin::toHost(u"{\\fSimSun|b0;K1+200.50}").c_str());
    mtext->setLocation({7, 8, 9});
    mtext->setTextHeight(3);
    mtext->setWidth(40);
    mtext->setAttachment(AcDbMText::kBottomRight);
    mtext->setDirection({0, 1, 0});
    const AcDbObjectId source = host.database.addEntity(std::move(mtext));
    std::unique_ptr<AcDbEntity> copy(static_cast<AcDbEntity*>(host.database.peek(source)->clone()));

    for (const AcDbEntity* label :
         {static_cast<const AcDbEntity*>(text.get()), static_cast<const AcDbEntity*>(copy.get())}) {
        const std::string snapshot = standin::labelSnapshot(*label);
        std::unique_ptr<AcDbEntity> again = standin::labelFromSnapshot(snapshot);
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(standin::labelSnapshot(*again), snapshot);
        EXPECT_EQ(again->isA(), label->isA());
        EXPECT_EQ(standin::cloneSource(*again), standin::cloneSource(*label));
    }
    EXPECT_EQ(standin::cloneSource(*copy), source.handle());

    const std::string whole = standin::labelSnapshot(*text);
    EXPECT_EQ(standin::labelSnapshot(*standin::makeEntity(u"LINE")), "");
    for (std::size_t cut = 0; cut < whole.size(); ++cut) {
        EXPECT_EQ(standin::labelFromSnapshot(whole.substr(0, cut)), nullptr) << "cut at " << cut;
    }
    EXPECT_EQ(standin::labelFromSnapshot(whole + "x"), nullptr);
    EXPECT_EQ(standin::labelFromSnapshot("\x07" + whole.substr(1)), nullptr);
}

}  // namespace

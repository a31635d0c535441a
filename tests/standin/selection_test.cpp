// Selection with a scripted user: prompts, the type filter, member order and the outcomes
// of cancel, empty and failed picks.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "arx/arx.h"
#include "host_fixture.h"
#include "standin/host_resources.h"
#include "standin/host_text.h"
#include "standin/text.h"
#include "standin/utf.h"

namespace {

// With the ":$" option acedSSGet reads its second argument as two prompts, the first for adding
// objects and the second for removing them.
const ACHAR* const kPrompts[2] = {ACRX_T("\n选择第一个桩号:"), ACRX_T("\n移除第一个桩号:")};

// One pick with the TEXT,MTEXT filter, as "RTNORM 1,2" (member handles in set order),
// "RTCAN" or "RTERROR". Frees the set and the filter.
std::string pick(HostFixture& host, standin::InputEvent event, bool filtered = true) {
    // The answer has to be queued before acedSSGet runs, since the call takes it from the script;
    // an empty script would count as escape.
    host.input.push(std::move(event));
    // The list is made of type and value pairs and ends at the 0. A null filter lets entities of
    // any type through.
    resbuf* filter = filtered ? acutBuildList(RTDXF0, ACRX_T("TEXT,MTEXT"), 0) : nullptr;
    ads_name set;
    int status = acedSSGet(ACRX_T(":S:$"), kPrompts, nullptr, filter, set);
    // Released before the status is looked at, so the early returns below cannot leak it.
    acutRelRb(filter);
    if (status == RTCAN) return "RTCAN";
    if (status == RTERROR) return "RTERROR";
    if (status != RTNORM) return "status " + std::to_string(status);
    std::string out = "RTNORM";
    Adesk::Int32 length = 0;
    EXPECT_EQ(acedSSLength(set, &length), RTNORM);
    // Members are numbered from 0, and their order is kept in the result, because the tables check
    // order as well as content.
    for (Adesk::Int32 i = 0; i < length; ++i) {
        ads_name member;
        AcDbObjectId id;
        EXPECT_EQ(acedSSName(set, i, member), RTNORM);
        EXPECT_EQ(acdbGetObjectId(id, member), Acad::eOk);
        out += (i == 0 ? " " : ",") + standin::handleText(id.handle().value());
    }
    ads_name past;
    // With two members the valid indexes are 0 and 1, so asking for index 2, the length itself,
    // has to fail.
    EXPECT_EQ(acedSSName(set, length, past), RTERROR);
    EXPECT_EQ(acedSSFree(set), RTNORM);
    return out;
}

// An arc with handle 60 that the drawing keeps outside the database, its type in lower case.
class OutsideArc final : public AcDbDatabase::OutsideEntities {
  public:
    // The lower-case name is deliberate input for the missed-pick test, which expects the message
    // to say "ARC".
    std::string typeOf(AcDbHandle handle) const override {
        return handle.value() == 0x60 ? "arc" : "";
    }
};

// Handles 1 TEXT and 2 MTEXT side by side, 3 a LINE, 4 an erased TEXT, 5 a TEXT over 1; 60 an
// arc outside the database.
struct Drawing : HostFixture {
    // The order of these calls is part of the fixture: handles are given out from 1 upwards as
    // entities are added, and the tables below name them by number.
    Drawing() {
        database.setOutsideEntities(&outside);
        addText(u"K1+200.50", {0, 0, 0});
        addMText(u"K1+050", {20, 2.5, 0});
        addOpaque(u"LINE");
        // Erased further down, yet it keeps handle 4, so the next label gets 5 and a pick of 4 can
        // be told from a pick of an unknown handle.
        AcDbObjectId erased = addText(u"old", {40, 0, 0});
        AcDbEntity* entity = nullptr;
        acdbOpenAcDbEntity(entity, erased, AcDb::kForRead);
        entity->erase();
        // Each open needs its close; a test below checks that openCount() is back to 0.
        entity->close();
        // Starts one unit to the right of label 1, so the point (2, 1) lies on both. Being added
        // later, this one is on top and comes first in a point pick.
        addText(u"K1+2", {1, 0, 0});
    }
    OutsideArc outside;
};

TEST(Selection, ShowsThePickPromptExactly) {
    Drawing host;
    pick(host, standin::pickHandle(AcDbHandle(1)));
    // The whole transcript is compared, so an extra line, a second prompt or a lost newline would
    // fail the test.
    EXPECT_EQ(host.session.transcript(), standin::toUtf8(standin::fromHost(kPrompts[0])));
}

TEST(Selection, OutcomesOfEachKindOfAnswer) {
    using standin::InputEvent;
    // Misses differ by kind: a point or handle that finds no label gives RTERROR, but an empty
    // window gives RTNORM with a set of length 0, which pick() shows as a bare "RTNORM". A list of
    // handles drops what the filter refuses and keeps the order given: 2, 3, 1 becomes "2,1"
    // because 3 is a LINE. The window lists its members by handle, 1,2,5, unlike the point pick,
    // which starts with the topmost.
    struct Row {
        const char* what;
        InputEvent event;
        std::string expected;
    } rows[] = {
        {"text by handle", standin::pickHandle(AcDbHandle(1)), "RTNORM 1"},
        {"mtext by handle", standin::pickHandle(AcDbHandle(2)), "RTNORM 2"},
        {"line by handle", standin::pickHandle(AcDbHandle(3)), "RTERROR"},
        {"erased by handle", standin::pickHandle(AcDbHandle(4)), "RTERROR"},
        {"unknown handle", standin::pickHandle(AcDbHandle(0x99)), "RTERROR"},
        {"entity outside the database", standin::pickHandle(AcDbHandle(0x60)), "RTERROR"},
        {"several, in the given order",
         standin::pickHandles({AcDbHandle(2), AcDbHandle(3), AcDbHandle(1)}), "RTNORM 2,1"},
        {"point on two labels: topmost first", standin::pickAt(2, 1), "RTNORM 5,1"},
        {"point on the mtext", standin::pickAt(22, 1), "RTNORM 2"},
        {"point on nothing", standin::pickAt(100, 100), "RTERROR"},
        {"window round everything", standin::window(-5, -5, 60, 10), "RTNORM 1,2,5"},
        {"window that catches nothing", standin::window(100, 100, 110, 110), "RTNORM"},
        {"nothing", standin::pickNothing(), "RTERROR"},
        {"host error", standin::hostError(), "RTERROR"},
        {"escape", standin::cancel(), "RTCAN"},
        {"a drag answer", standin::clickAt(0, 0), "RTCAN"},
    };
    // One drawing serves all rows, since a pick reads the drawing without changing it.
    Drawing host;
    for (Row& row : rows) {
        EXPECT_EQ(pick(host, row.event), row.expected) << row.what;
    }
    // The same handle gave RTERROR in the table, so the filter alone is what refused the LINE.
    EXPECT_EQ(pick(host, standin::pickHandle(AcDbHandle(3)), false), "RTNORM 3")
        << "without a filter any entity can be picked";
    // Neither the picks that succeeded nor those that failed may leave an entity open.
    EXPECT_EQ(host.database.openCount(), 0);
}

// A user who is told why a pick selected nothing, and answers with the verdict given.
class MissingUser : public standin::ScriptInput {
  public:
    explicit MissingUser(standin::MissedPick verdict) : verdict_(verdict) {}
    // Called once for each miss. The reason is recorded before the verdict goes back, so a test
    // can count the misses even when the host asks again.
    standin::MissedPick missedPick(const std::string& reason) override {
        reasons.push_back(reason);
        return verdict_;
    }
    std::vector<std::string> reasons;

  private:
    standin::MissedPick verdict_;
};

TEST(Selection, APickThatSelectsNothingIsExplainedToTheInput) {
    using standin::InputEvent;
    // The reason is worded for a person: handles appear in hexadecimal and types in capitals. When
    // every handle of a list fails, each reason is prefixed with its handle and they are joined
    // with "; ", here "99: ..." and then "3: ...".
    struct Row {
        InputEvent event;
        std::string reason;
    } rows[] = {
        {standin::pickHandle(AcDbHandle(0x99)), "no entity with handle 99"},
        {standin::pickHandle(AcDbHandle(3)), "that is a LINE, not a label"},
        {standin::pickHandle(AcDbHandle(4)), "the entity with handle 4 is erased"},
        {standin::pickHandle(AcDbHandle(0x60)), "that is an ARC, not a label"},
        {standin::pickHandles({AcDbHandle(0x99), AcDbHandle(3)}),
         "99: no entity with handle 99; 3: that is a LINE, not a label"},
        {standin::pickAt(0.1, -200), "no label at 0.1,-200"},
        {standin::window(100, 100, 110, 110.5), "no label lies wholly inside 100,100 110,110.5"},
    };
    Drawing host;
    for (Row& row : rows) {
        // A new user for each row, so that its list holds the reason of this row only.
        MissingUser user(standin::MissedPick::Cancel);
        // While this session lives, acedSSGet asks this user and not the input of the fixture.
        standin::Session session(host.database, user);
        user.push(row.event);
        resbuf* filter = acutBuildList(RTDXF0, ACRX_T("TEXT,MTEXT"), 0);
        ads_name set;
        // The Cancel verdict turns the miss into RTCAN; the plain script in the table above got
        // RTERROR for the same kinds of pick.
        EXPECT_EQ(acedSSGet(ACRX_T(":S:$"), kPrompts, nullptr, filter, set), RTCAN) << row.reason;
        acutRelRb(filter);
        EXPECT_EQ(user.reasons, std::vector<std::string>{row.reason});
    }
}

// Asked again, the user's next answer is what the command gets; it never learns of the miss.
TEST(Selection, AMissedPickAskedAgainShowsThePromptAgain) {
    Drawing host;
    MissingUser user(standin::MissedPick::AskAgain);
    standin::Session session(host.database, user);
    // Two misses and then a hit: bare ground, a LINE that the filter refuses, and the MTEXT. All
    // three answers are used up by one acedSSGet call.
    user.push(standin::pickAt(100, 100));
    user.push(standin::pickHandle(AcDbHandle(3)));
    user.push(standin::pickHandle(AcDbHandle(2)));
    resbuf* filter = acutBuildList(RTDXF0, ACRX_T("TEXT,MTEXT"), 0);
    ads_name set;
    EXPECT_EQ(acedSSGet(ACRX_T(":S:$"), kPrompts, nullptr, filter, set), RTNORM);
    acutRelRb(filter);
    Adesk::Int32 length = 0;
    EXPECT_EQ(acedSSLength(set, &length), RTNORM);
    // Only the last answer is in the set; nothing of the two misses is carried over.
    EXPECT_EQ(length, 1);
    acedSSFree(set);
    EXPECT_EQ(user.reasons.size(), 2u);
    // The prompt is shown three times, once for each answer, but the transcript has only the one
    // newline at its start.
    EXPECT_EQ(session.transcript(), "\n选择第一个桩号:选择第一个桩号:选择第一个桩号:");
}

TEST(Selection, EndOfScriptCancels) {
    Drawing host;
    ads_name set;
    // No answer was queued, and running out of script counts as escape, not as an error.
    EXPECT_EQ(acedSSGet(ACRX_T(":S:$"), kPrompts, nullptr, nullptr, set), RTCAN);
}

TEST(Selection, PointPicksFollowRotationAndJustification) {
    // The plain fixture starts with no entities, so the three labels below get handles 1, 2 and 3.
    HostFixture host;
    // Rotated a quarter turn: the label reads upwards from (0, 0).
    AcDbObjectId up = host.addText(u"K1+200", {0, 0, 0});
    {
        AcDbEntity* entity = nullptr;
        acdbOpenAcDbEntity(entity, up, AcDb::kForRead);
        // Text that ran along +x now runs along +y, and its height points towards -x. That is why
        // (-1, 5) hits it while (5, 1), inside the unrotated label, misses.
        AcDbText::cast(entity)->setRotation(std::numbers::pi / 2);
        entity->close();
    }
    // Right-justified at (100, 0): the label lies to the left of its alignment point.
    auto right = std::make_unique<AcDbText>();
    right->setTextString(ACRX_T("K2+000"));
    right->setHorizontalMode(AcDb::kTextRight);
    right->setAlignmentPoint({100, 0, 0});
    // A decoy: for right-justified text the alignment point decides the place. A pick at (5, 51),
    // where this position would put the label, has to miss.
    right->setPosition({0, 50, 0});
    host.database.addEntity(std::move(right));
    // Attached at its bottom right corner (200, 0): it lies above and to the left.
    auto mtext = std::make_unique<AcDbMText>();
    // The braces hold a font code that is not drawn; only K3+000 is visible text.
    mtext->setContents(ACRX_T("{\\fSimSun|b0;K3+000}"));
    mtext->setLocation({200, 0, 0});
    mtext->setAttachment(AcDbMText::kBottomRight);
    host.database.addEntity(std::move(mtext));

    // Each label is tried on both sides of its anchor. For the right-justified text, x = 95 hits
    // and x = 101 misses; for the MTEXT, (195, 1) hits while (205, 1) is to its right and (195,
    // -3) below it.
    struct Row {
        double x, y;
        std::string expected;
    } rows[] = {
        {-1, 5, "RTNORM 1"}, {5, 1, "RTERROR"},    {95, 1, "RTNORM 2"}, {101, 1, "RTERROR"},
        {5, 51, "RTERROR"},  {195, 1, "RTNORM 3"}, {205, 1, "RTERROR"}, {195, -3, "RTERROR"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(pick(host, standin::pickAt(row.x, row.y)), row.expected)
            << "at " << row.x << "," << row.y;
    }
}

// A label of no width (no text) or of no height has an outline of no area; a pick by point hit
// it anywhere on the line through it, however far away.
TEST(Selection, APointPickOfALabelWithoutAreaHitsOnlyNearIt) {
    HostFixture host;
    // No text gives an outline of no width, a vertical line from (0, 0); the next label has no
    // height and gives a horizontal one at y = 100.
    host.addText(u"", {0, 0, 0});
    host.addText(u"K1+200", {0, 100, 0}, 0.0);
    // The far points lie exactly on the line through the outline, 500 or 5000 units along it, so
    // distance along the line has to count too. The near pick at (0, 1) still hits.
    struct Row {
        double x, y;
        std::string expected;
    } rows[] = {
        {0, 1, "RTNORM 1"},   {0, 500, "RTERROR"},    {0, -500, "RTERROR"},
        {0, 100, "RTNORM 2"}, {5000, 100, "RTERROR"}, {-5000, 100, "RTERROR"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(pick(host, standin::pickAt(row.x, row.y)), row.expected)
            << "at " << row.x << "," << row.y;
    }
}

// A label is as wide as it is drawn: its %% codes are one character each, as the page draws
// them, not three.
TEST(Selection, APointPickMeasuresALabelAsDrawn) {
    HostFixture host;
    // Twelve characters in the string but four on the page, since %%c draws one diameter sign; %%d
    // below draws one degree sign.
    host.addText(u"%%c%%c%%c%%c", {0, 0, 0}, 10);
    host.addMText(u"%%d%%d%%d%%d", {0, 100, 0}, 10);
    // x = 35 is within four drawn characters and x = 60 is beyond them, though twelve would reach
    // past it. The MTEXT is hit at y = 95 because it hangs down from its location at y = 100.
    struct Row {
        double x, y;
        std::string expected;
    } rows[] = {
        {35, 5, "RTNORM 1"},
        {60, 5, "RTERROR"},
        {35, 95, "RTNORM 2"},
        {60, 95, "RTERROR"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(pick(host, standin::pickAt(row.x, row.y)), row.expected)
            << "at " << row.x << "," << row.y;
    }
}

TEST(Selection, SetsAndFiltersAreAccountedFor) {
    Drawing host;
    // The live counts belong to the process, so they are compared with these starting values and
    // not with 0.
    int sets = standin::liveSelectionSets();
    int buffers = standin::liveResultBuffers();
    host.input.push(standin::pickHandle(AcDbHandle(1)));
    resbuf* filter = acutBuildList(RTDXF0, ACRX_T("TEXT,MTEXT"), 0);
    ASSERT_NE(filter, nullptr);
    EXPECT_EQ(filter->restype, RTDXF0);
    EXPECT_EQ(standin::fromHost(filter->resval.rstring), u"TEXT,MTEXT");
    // One pair makes one node: the closing 0 ends the list and adds no node of its own.
    EXPECT_EQ(filter->rbnext, nullptr);
    ads_name set;
    ASSERT_EQ(acedSSGet(ACRX_T(":S:$"), kPrompts, nullptr, filter, set), RTNORM);
    EXPECT_EQ(standin::liveSelectionSets(), sets + 1);
    EXPECT_EQ(standin::liveResultBuffers(), buffers + 1);
    acutRelRb(filter);
    acedSSFree(set);
    EXPECT_EQ(standin::liveSelectionSets(), sets);
    EXPECT_EQ(standin::liveResultBuffers(), buffers);
    // The name still holds its old value after the set is freed, so the host has to notice that it
    // is stale, both here and when asked for the length.
    EXPECT_EQ(acedSSFree(set), RTERROR) << "a set is freed once";
    Adesk::Int32 length = 0;
    EXPECT_EQ(acedSSLength(set, &length), RTERROR);

    // A name the host did not give out must be refused and not turned into an object id.
    ads_name forged = {0x1234, 0};
    AcDbObjectId id;
    EXPECT_NE(acdbGetObjectId(id, forged), Acad::eOk);
    EXPECT_EQ(acutBuildList(42, 1, 0), nullptr) << "an unknown type code";
    // The refused list must not leave a partly built buffer behind.
    EXPECT_EQ(standin::liveResultBuffers(), buffers);
}

TEST(Selection, FailsWithoutASession) {
    ads_name set;
    // No fixture and so no session here: there is nobody to ask, which is RTERROR, while a session
    // with an empty script gives RTCAN.
    EXPECT_EQ(acedSSGet(ACRX_T(":S:$"), kPrompts, nullptr, nullptr, set), RTERROR);
}

}  // namespace

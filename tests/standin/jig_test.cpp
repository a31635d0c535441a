// The drag: which jig operations the host calls for each answer, the points the jig sees,
// the final status, and append().
#include <gtest/gtest.h>

#include <sstream>

#include "arx/arx.h"
#include "host_fixture.h"
#include "standin/inspect.h"
#include "standin/text.h"

namespace {

// Samples like a placement jig: the previous point is the base, an unmoved sample is "no
// change". Logs each call.
class LoggingJig : public AcEdJig {
  public:
    // Does not take ownership: the jig only hands the pointer out through entity(), and it may be
    // null.
    explicit LoggingJig(AcDbEntity* placed) : placed_(placed) {}
    DragStatus sampler() override {
        setSpecialCursorType(kCrosshair);
        // Saves the previous point before acquirePoint overwrites current_, so that the two can be
        // compared.
        AcGePoint3d base = current_;
        DragStatus status = acquirePoint(current_, base);
        // Only a normal sample can turn into kNoChange; cancels and failures pass through as they
        // are. As current_ starts at the origin, a first sample at the origin also counts as
        // unmoved.
        if (status == kNormal && base.isEqualTo(current_)) status = kNoChange;
        log_ << "s" << status << " ";
        return status;
    }
    Adesk::Boolean update() override {
        log_ << "u" << current_.x << "," << current_.y << " ";
        return Adesk::kTrue;
    }
    AcDbEntity* entity() const override {
        log_ << "e ";
        return placed_;
    }
    std::string log() const { return log_.str(); }

  private:
    AcDbEntity* placed_;
    AcGePoint3d current_;
    mutable std::ostringstream log_;
};

TEST(Jig, CallsSamplerUpdateAndEntityForEachAnswer) {
    using standin::InputEvent;
    // In the logs, s is a sample with its status number, u an update with its point, and e a
    // request for the entity. In the first row the move to 1,1 gives "s0 u1,1 e"; the repeated
    // move gives only "s-6", as an unchanged sample causes no update; the click at 2,3 gives "s0
    // u2,3 e" and ends the drag.
    struct Row {
        const char* what;
        std::vector<InputEvent> events;
        AcEdJig::DragStatus status;
        std::string log;
    } rows[] = {
        {"moves then a click",
         {standin::moveTo(1, 1), standin::moveTo(1, 1), standin::clickAt(2, 3)},
         AcEdJig::kNormal,
         "s0 u1,1 e s-6 e s0 u2,3 e "},
        {"click where the cursor is",
         {standin::moveTo(4, 4), standin::clickAt(4, 4)},
         AcEdJig::kNoChange,
         "s0 u4,4 e s-6 "},
        {"first sample at the origin", {standin::clickAt(0, 0)}, AcEdJig::kNoChange, "s-6 "},
        {"escape", {standin::moveTo(1, 1), standin::cancel()}, AcEdJig::kCancel, "s0 u1,1 e s-4 "},
        {"end of input", {standin::moveTo(1, 1)}, AcEdJig::kCancel, "s0 u1,1 e s-4 "},
        {"a pick during the drag", {standin::pickHandle(AcDbHandle(1))}, AcEdJig::kCancel, "s-4 "},
        {"host failure",
         {standin::moveTo(1, 1), standin::failDrag()},
         AcEdJig::kNull,
         "s0 u1,1 e s-5 "},
        {"other failure", {standin::failDrag(-3)}, AcEdJig::kOther, "s-3 "},
    };
    for (Row& row : rows) {
        HostFixture host;
        for (InputEvent& event : row.events) host.input.push(event);
        // May live on the stack, because drag() does not take the entity over; only append() does.
        AcDbText label;
        LoggingJig jig(&label);
        // The result is the status of the last sample, so a click where the cursor already is ends
        // the drag with kNoChange and not kNormal. Running out of events counts as a cancel.
        EXPECT_EQ(jig.drag(), row.status) << row.what;
        EXPECT_EQ(jig.log(), row.log) << row.what;
        EXPECT_TRUE(host.input.empty()) << row.what;
        EXPECT_EQ(host.session.transcript(), "") << "a jig without a prompt shows nothing";
    }
}

TEST(Jig, AcquirePointWritesTheAnswersPoint) {
    HostFixture host;
    host.input.push(standin::clickAt(1.5, -2, 3));
    // Overrides only the sampler, so the drag must also work with the base class's update() and
    // entity().
    struct PointJig : AcEdJig {
        AcGePoint3d point;
        DragStatus sampler() override { return acquirePoint(point, AcGePoint3d::kOrigin); }
    } jig;
    // A plain bit pattern, read back below to check that the host keeps it unchanged.
    jig.setUserInputControls(AcEdJig::UserInputControls(0xE0));
    EXPECT_EQ(jig.drag(), AcEdJig::kNormal);
    EXPECT_EQ(jig.point.x, 1.5);
    EXPECT_EQ(jig.point.y, -2);
    EXPECT_EQ(jig.point.z, 3);
    EXPECT_EQ(standin::inputControls(jig), 0xE0);
}

TEST(Jig, AppendHandsTheEntityToTheDrawing) {
    HostFixture host;
    AcDbObjectId source = host.addText(u"K1+200.50", {0, 0, 0});
    // Allocated with new because append() hands it to the drawing, which keeps this very object.
    auto* label = new AcDbText;
    label->setTextString(ACRX_T("150.50"));
    LoggingJig jig(label);
    AcDbObjectId id = jig.append();
    ASSERT_FALSE(id.isNull());
    EXPECT_NE(id.handle(), source.handle());
    EXPECT_EQ(label->objectId(), id);
    EXPECT_EQ(host.database.peek(id), label);
    EXPECT_TRUE(standin::inModelSpace(*label));
    // append() must leave the new entity closed.
    EXPECT_EQ(host.database.openCount(), 0);
    EXPECT_EQ(host.database.entityIds().size(), 2u);
}

TEST(Jig, AppendFailsWithAMessageWhenNoHandleIsLeft) {
    HostFixture host;
    // With the seed used up, append() must return a null id, explain why on the command line and
    // leave the drawing empty.
    host.database.setHandseed(AcDbHandle(AcDbDatabase::kNoHandleLeft));
    LoggingJig jig(new AcDbText);  // the host disposes of it, as append() takes it over
    EXPECT_TRUE(jig.append().isNull());
    EXPECT_EQ(host.session.transcript(),
              "\nThe drawing has no handle left for a new entity: the label was not added.\n");
    EXPECT_TRUE(host.database.entityIds().empty());
}

// The host program reports each placed label on a line of its own, after a module's message.
TEST(Jig, AppendReportsThePlacedLabelWhenAsked) {
    HostFixture host;
    host.session.reportPlacements(true);
    auto* text = new AcDbText;
    text->setTextString(ACRX_T("150.50"));
    text->setPosition({331.43, -22, 0});
    // Ends without a line break, so the first report has to begin with one. The second report
    // follows a finished line and adds none, so no blank line appears between them.
    acutPrintf(ACRX_T("\r\nmessage:"));
    // The temporary jig is gone after this statement, but the label lives on in the drawing.
    AcDbObjectId first = LoggingJig(text).append();
    auto* mtext = new AcDbMText;
    mtext->setContents(ACRX_T("{\\H2;7}"));
    // The three values cover the number format: 0.1 stays short, 1e21 appears as 1e+21, and z is
    // written because it is not 0, unlike in the first label.
    mtext->setLocation({0.1, 1e21, 2});
    AcDbObjectId second = LoggingJig(mtext).append();
    std::string firstHandle = standin::handleText(first.handle().value());
    std::string secondHandle = standin::handleText(second.handle().value());
    EXPECT_EQ(host.session.transcript(), "\r\nmessage:\nPlaced " + firstHandle +
                                             " \"150.50\" at 331.43,-22\nPlaced " + secondHandle +
                                             " \"{\\H2;7}\" at 0.1,1e+21,2\n");
}

TEST(Jig, DragWithoutASessionFails) {
    // Without a HostFixture there is no session, so both the drag and the append must fail without
    // touching the null entity.
    LoggingJig jig(nullptr);
    EXPECT_NE(jig.drag(), AcEdJig::kNormal);
    EXPECT_TRUE(jig.append().isNull());
}

}  // namespace

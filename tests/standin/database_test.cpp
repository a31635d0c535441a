// The drawing database: handles, opening and closing, erasing, clones and host buffers.
#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "arx/arx.h"
#include "host_fixture.h"
#include "standin/host_resources.h"
#include "standin/host_text.h"
#include "standin/inspect.h"
#include "standin/text.h"

namespace {

// Exercises the drawing database: entities are added with a handle or given the next one from the
// seed, and are then reached through the id that comes back. Opening an id raises a count in the
// database that closing lowers again, so several tests end by checking that nothing is left open.
// Ownership is the other thread: an entity passes to the drawing only when adding it succeeds,
// while refused entities, clones and text buffers belong to the caller. Tests that need a drawing
// build their own HostFixture, so handles and counts start afresh in each.
TEST(Database, HandsOutHandlesFromTheSeedAndRefusesAUsedOne) {
    HostFixture host;
    AcDbObjectId first = host.addText(u"K1+200", {0, 0, 0});
    // A given handle moves the seed past itself: after 0x2A the next new entity gets 0x2B.
    AcDbObjectId given = host.database.addEntity(std::make_unique<AcDbText>(), AcDbHandle(0x2A));
    AcDbObjectId next = host.addOpaque(u"LINE");
    EXPECT_EQ(first.handle(), AcDbHandle(1));
    EXPECT_EQ(standin::handleText(given.handle().value()), "2A");
    EXPECT_EQ(next.handle(), AcDbHandle(0x2B));
    EXPECT_EQ(host.database.idOf(AcDbHandle(0x2A)), given);
    EXPECT_TRUE(host.database.idOf(AcDbHandle(0x99)).isNull());
    std::unique_ptr<AcDbEntity> clash = std::make_unique<AcDbText>();
    // std::move is only a cast here: addEntity must empty the pointer on success and leave it
    // alone on refusal, or the entity would be lost to the caller.
    EXPECT_TRUE(host.database.addEntity(std::move(clash), AcDbHandle(0x2A)).isNull());
    ASSERT_NE(clash, nullptr) << "a refused entity stays with the caller";
    EXPECT_FALSE(host.database.addEntity(std::move(clash)).isNull());
    EXPECT_EQ(clash, nullptr);

    // 0x2A, 0x2B and 0x2C are taken by now, the last by the entity that was refused at first, so
    // asking for 5 leaves the seed at 0x2D.
    host.database.setHandseed(AcDbHandle(5));
    EXPECT_EQ(host.database.handseed(), AcDbHandle(0x2D))
        << "the seed never falls below a used handle";
    EXPECT_EQ(standin::handleText(0), "0");
}

TEST(Database, HandlesNeverWrapNorRepeat) {
    // The largest value is never handed out to a new entity: from a seed of kMax - 2 come kMax - 2
    // and kMax - 1, then refusals. It can still be given explicitly, as the third row does.
    constexpr Adesk::UInt64 kMax = ~Adesk::UInt64{0};
    struct Row {
        const char* what;
        Adesk::UInt64 seed;                // setHandseed before adding, 0 for none
        Adesk::UInt64 given;               // a handle added first, 0 for none
        std::vector<Adesk::UInt64> added;  // the handles that new entities get, 0 for refused
    } rows[] = {
        {"the last two handles", kMax - 2, 0, {kMax - 2, kMax - 1, 0, 0}},
        {"a seed at the end", kMax, 0, {0}},
        {"an entity at the largest handle", 0, kMax, {0}},
        {"an entity one below it", 0, kMax - 1, {0}},
        {"a seed below a large handle", 5, kMax - 2, {kMax - 1, 0}},
    };
    for (const Row& row : rows) {
        HostFixture host;
        if (row.given != 0) {
            ASSERT_FALSE(
                host.database.addEntity(std::make_unique<AcDbText>(), AcDbHandle(row.given))
                    .isNull())
                << row.what;
        }
        // Comes after the given handle, so that the last row can try to pull the seed back: 5 is
        // below the used kMax - 2, and the next entity gets kMax - 1.
        if (row.seed != 0) host.database.setHandseed(AcDbHandle(row.seed));
        for (Adesk::UInt64 expected : row.added) {
            // A refused entity yields a null id, whose handle reads as 0; this is why 0 stands for
            // a refusal in the rows.
            EXPECT_EQ(host.database.addEntity(std::make_unique<AcDbText>()).handle().value(),
                      expected)
                << row.what;
            // The seed must not wrap round to 0 after the last handle, since 0 is the null handle.
            EXPECT_NE(host.database.handseed().value(), 0u) << row.what;
        }
        EXPECT_FALSE(host.database.hasHandleLeft()) << row.what;
        // appendToModelSpace takes a raw pointer, so unlike with addEntity nothing deletes the
        // label by itself when it is refused.
        auto* label = new AcDbText;
        EXPECT_TRUE(host.database.appendToModelSpace(label).isNull()) << row.what;
        delete label;  // refused, so still the caller's
        EXPECT_TRUE(host.database.idOf(AcDbHandle()).isNull()) << row.what << ": never handle 0";
    }
}

// Handles by the thousand, in the runs a file gives them and in strides that share low bits:
// each finds its own entity through every growth of the index, and none is taken twice.
TEST(Database, FindsEveryHandleOfALargeDrawing) {
    // The runs must not overlap, or a first insertion would be refused. They do not: the first
    // ends at 20415, below 2^20, and the second at 20000 * 2^20, below 2^40. The last one starts
    // 30000 below the maximum and needs only 20000 handles, so it cannot overflow.
    const struct {
        const char* what;
        Adesk::UInt64 first;
        Adesk::UInt64 stride;
    } runs[] = {
        {"a run", 0x1A0, 1},
        {"a stride of 2^20", Adesk::UInt64{1} << 20, Adesk::UInt64{1} << 20},
        {"a stride of 2^40", Adesk::UInt64{1} << 40, Adesk::UInt64{1} << 40},
        {"the largest handles", ~Adesk::UInt64{0} - 30000, 1},
    };
    constexpr int kCount = 20000;
    HostFixture host;
    std::vector<std::pair<Adesk::UInt64, AcDbObjectId>> added;
    for (const auto& run : runs) {
        for (int i = 0; i < kCount; ++i) {
            const Adesk::UInt64 handle = run.first + run.stride * static_cast<Adesk::UInt64>(i);
            const AcDbObjectId id =
                host.database.addEntity(std::make_unique<AcDbText>(), AcDbHandle(handle));
            ASSERT_FALSE(id.isNull()) << run.what << " " << i;
            // Lookups wait until all four runs are in, so the earliest handles have to survive
            // every later growth.
            added.emplace_back(handle, id);
        }
    }
    for (const auto& [handle, id] : added) {
        ASSERT_EQ(host.database.idOf(AcDbHandle(handle)), id) << handle;
        // ASSERT stops at the first failure; with 80000 entities, EXPECT could flood the output.
        ASSERT_TRUE(
            host.database.addEntity(std::make_unique<AcDbText>(), AcDbHandle(handle)).isNull())
            << handle;
    }
    // The first handle after the first run belongs to no run, so it must not be found. The equal
    // count then shows that the refused duplicates left nothing behind.
    EXPECT_TRUE(host.database.idOf(AcDbHandle(0x1A0 + kCount)).isNull());
    EXPECT_EQ(host.database.entityIds().size(), added.size());
}

// Entities added deferred are built once, the first time they are peeked at or opened, with
// their ids; counting and classes need none built. One that can no longer be built is not
// there to peek at and refuses to open, and is asked for again the next time.
TEST(Database, BuildsADeferredEntityWhenFirstLookedAt) {
    struct Builder final : AcDbDatabase::EntityBuilder {
        // Logs the key of each request, failed ones included. It is mutable because build() is
        // const.
        mutable std::vector<std::size_t> built;
        bool fails = false;
        std::unique_ptr<AcDbEntity> build(std::size_t key) const override {
            built.push_back(key);
            if (fails) return nullptr;
            auto label = std::make_unique<AcDbText>();
            // The key becomes the height, so that a built label shows which key it was built from.
            label->setHeight(static_cast<double>(key));
            return label;
        }
    } builder;
    // Declared after the builder and so destroyed before it: the address given to the database
    // stays valid for as long as the database exists.
    HostFixture host;
    host.database.setEntityBuilder(&builder);
    const AcDbObjectId first =
        host.database.addDeferredEntity(AcDbText::desc(), 7, AcDbHandle(0x2A));
    const AcDbObjectId second = host.database.addDeferredEntity(AcDbText::desc(), 8);
    const AcDbObjectId third = host.database.addDeferredEntity(AcDbText::desc(), 9);
    EXPECT_TRUE(host.database.addDeferredEntity(AcDbText::desc(), 10, AcDbHandle(0x2A)).isNull())
        << "a used handle is refused as by addEntity";
    EXPECT_EQ(second.handle(), AcDbHandle(0x2B));
    EXPECT_EQ(host.database.entityCount(), 3u);
    EXPECT_EQ(host.database.entityAt(2), third);
    EXPECT_EQ(host.database.classOf(first), AcDbText::desc());
    EXPECT_EQ(host.database.keyOf(third), 9u);
    // An entity added ready-made has key 0. This adds a fourth entity, so it has to follow the
    // check that there are three.
    EXPECT_EQ(host.database.keyOf(host.addText(u"K1", {0, 0, 0})), 0u);
    // Nothing so far may have called the builder: not adding, counting, asking for the class nor
    // reading the key.
    EXPECT_TRUE(builder.built.empty());

    const auto* label = AcDbText::cast(host.database.peek(first));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->height(), 7.0);
    EXPECT_EQ(label->objectId(), first);
    AcDbEntity* opened = nullptr;
    ASSERT_EQ(acdbOpenAcDbEntity(opened, first, AcDb::kForRead), Acad::eOk);
    EXPECT_EQ(opened, label);
    EXPECT_EQ(opened->close(), Acad::eOk);
    // One build serves both the peek and the open, which returned the same object.
    EXPECT_EQ(builder.built, std::vector<std::size_t>{7});

    builder.fails = true;
    // A failed build shows as a null pointer from peek and as an error from open. The open must
    // also null its output, which still points to the first label, and must not be counted.
    EXPECT_EQ(host.database.peek(second), nullptr);
    EXPECT_EQ(acdbOpenAcDbEntity(opened, second, AcDb::kForRead), Acad::eNotApplicable);
    EXPECT_EQ(opened, nullptr);
    EXPECT_EQ(host.database.openCount(), 0);
    builder.fails = false;
    ASSERT_NE(host.database.peek(second), nullptr);
    // Key 8 was requested three times: by the failed peek, by the failed open and by the peek that
    // succeeded. A failure is therefore not remembered.
    EXPECT_EQ(builder.built, (std::vector<std::size_t>{7, 8, 8, 8}));
}

TEST(Database, CountsEveryOpenUntilItIsClosed) {
    HostFixture host;
    AcDbObjectId id = host.addText(u"K1+200", {0, 0, 0});
    AcDbEntity* a = nullptr;
    AcDbEntity* b = nullptr;
    ASSERT_EQ(acdbOpenAcDbEntity(a, id, AcDb::kForRead), Acad::eOk);
    ASSERT_EQ(acdbOpenAcDbEntity(b, id, AcDb::kForRead), Acad::eOk);
    // Both opens give the same object, so the count of 2 below counts opens and not entities.
    EXPECT_EQ(a, b);
    EXPECT_EQ(host.database.openCount(), 2);
    EXPECT_EQ(a->close(), Acad::eOk);
    EXPECT_EQ(b->close(), Acad::eOk);
    EXPECT_EQ(host.database.openCount(), 0);
    // The object still exists, as the drawing owns it, so calling it after the last close is
    // valid. The extra close must report an error and leave the count at 0, not at -1.
    EXPECT_NE(a->close(), Acad::eOk) << "a close without an open must not hide a leaked open";
    EXPECT_EQ(host.database.openCount(), 0);
}

TEST(Database, OpeningNullOrErasedFailsAndLeavesNothingOpen) {
    HostFixture host;
    AcDbObjectId erased = host.addText(u"old", {0, 0, 0});
    {
        // The block ends the open before the tests below, as the pointer closes its entity when it
        // is destroyed.
        AcDbObjectPointer<AcDbEntity> entity(erased, AcDb::kForRead);
        ASSERT_EQ(entity.openStatus(), Acad::eOk);
        EXPECT_EQ(entity->erase(), Acad::eOk);
    }
    EXPECT_TRUE(erased.isErased());

    // Starts from a non-null value that is never dereferenced, so that the null found afterwards
    // must have been written by the failed open.
    AcDbEntity* entity = reinterpret_cast<AcDbEntity*>(0x1);
    EXPECT_NE(acdbOpenAcDbEntity(entity, AcDbObjectId::kNull, AcDb::kForRead), Acad::eOk);
    EXPECT_EQ(entity, nullptr);
    EXPECT_NE(acdbOpenAcDbEntity(entity, erased, AcDb::kForRead), Acad::eOk);
    EXPECT_EQ(entity, nullptr);
    EXPECT_EQ(host.database.openCount(), 0);

    // The last argument lets an erased entity be opened. Erasing it again is reported as
    // eWasErased, and the entity must still be closed.
    ASSERT_EQ(acdbOpenAcDbEntity(entity, erased, AcDb::kForRead, true), Acad::eOk);
    EXPECT_EQ(entity->erase(), Acad::eWasErased);
    entity->close();
    EXPECT_EQ(host.database.openCount(), 0);
}

TEST(Database, ObjectPointerClosesAndRefusesAnotherClass) {
    HostFixture host;
    AcDbObjectId line = host.addOpaque(u"LINE");
    {
        // The line exists and can be opened, but not as text. Whatever the pointer opened to find
        // that out must be closed again, as the count below checks.
        AcDbObjectPointer<AcDbText> text(line, AcDb::kForRead);
        EXPECT_NE(text.openStatus(), Acad::eOk);
        EXPECT_EQ(text.object(), nullptr);
    }
    EXPECT_EQ(host.database.openCount(), 0);
}

TEST(Database, CloneIsAnIndependentCopyOutsideTheDrawing) {
    HostFixture host;
    AcDbObjectId textId = host.addText(u"K1+200.50", {1, 2, 0}, 3.5);
    AcDbObjectId mtextId = host.addMText(u"{\\fSimSun;K1+050}", {4, 5, 0});
    for (AcDbObjectId id : {textId, mtextId}) {
        AcDbObjectPointer<AcDbEntity> source(id, AcDb::kForRead);
        ASSERT_EQ(source.openStatus(), Acad::eOk);
        standin::setLayer(*source.object(), u"chainage");
        // The copy belongs to this test until it is appended, and has no id until then.
        AcDbEntity* copy = AcDbEntity::cast(source->clone());
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->isA(), source->isA()) << "handle " << id.handle().value();
        EXPECT_TRUE(copy->objectId().isNull());
        EXPECT_EQ(standin::layer(*copy), u"chainage");
        EXPECT_EQ(standin::cloneSource(*copy), id.handle());
        if (AcDbText* text = AcDbText::cast(copy)) {
            EXPECT_EQ(text->height(), 3.5);
            // Changing the copy must leave the source as it was, which shows that text and
            // position are not shared.
            text->setTextString(ACRX_T("150.50"));
            text->setPosition({9, 9, 0});
            EXPECT_EQ(standin::text(*AcDbText::cast(source.object())), u"K1+200.50");
            EXPECT_EQ(AcDbText::cast(source.object())->position().x, 1);
        } else {
            AcDbMText* mtext = AcDbMText::cast(copy);
            ASSERT_NE(mtext, nullptr);
            mtext->setContents(ACRX_T("150"));
            EXPECT_EQ(standin::contents(*AcDbMText::cast(source.object())), u"{\\fSimSun;K1+050}");
        }
        // A clone of a clone still names the drawing entity it came from.
        AcDbEntity* second = AcDbEntity::cast(copy->clone());
        ASSERT_NE(second, nullptr);
        EXPECT_EQ(standin::cloneSource(*second), id.handle());
        // Never appended, so it is deleted here. The first copy goes to the drawing instead and
        // must not be deleted.
        delete second;
        AcDbObjectId appended = host.database.appendToModelSpace(copy);
        EXPECT_FALSE(appended.isNull());
        EXPECT_NE(appended, id);
        // The drawing holds the very object passed in, not another copy of it.
        EXPECT_EQ(host.database.peek(appended), copy);
    }
    EXPECT_EQ(host.database.openCount(), 0);
}

TEST(Database, CloneFailsOnRequest) {
    HostFixture host;
    AcDbText text;
    // The session and the process each have a switch of their own. Each is tried with the other
    // off, to show that either one is enough to make clone() fail.
    host.session.faults().failClone = true;
    EXPECT_EQ(text.clone(), nullptr);
    host.session.faults().failClone = false;
    standin::processFaults().failClone = true;
    EXPECT_EQ(text.clone(), nullptr);
    // The process-wide switch outlives this test's session, so leaving it on would make later
    // clones in the same process fail.
    standin::processFaults().failClone = false;
    std::unique_ptr<AcRxObject> copy(text.clone());
    EXPECT_NE(copy, nullptr);
}

TEST(Database, TextBuffersAreCopiesFreedByTheCaller) {
    AcDbText text;
    text.setTextString(ACRX_T("K1+200"));
    // Compared as a difference, so that buffers still alive from elsewhere do not matter.
    int before = standin::liveTextBuffers();
    ACHAR* buffer = text.textString();
    EXPECT_EQ(standin::fromHost(buffer), u"K1+200");
    buffer[0] = ACRX_T('X');
    EXPECT_EQ(standin::text(text), u"K1+200");
    EXPECT_EQ(standin::liveTextBuffers(), before + 1);
    // Frees the buffer and also nulls the caller's pointer, which it takes by reference.
    acutDelBuffer(buffer);
    EXPECT_EQ(buffer, nullptr);
    EXPECT_EQ(standin::liveTextBuffers(), before);
}

TEST(Database, SettersRefuseImpossibleValues) {
    AcDbText text;
    AcDbMText mtext;
    EXPECT_NE(text.setHeight(0), Acad::eOk);
    EXPECT_NE(text.setWidthFactor(-1), Acad::eOk);
    EXPECT_NE(text.setTextString(nullptr), Acad::eOk);
    EXPECT_NE(text.setPosition({std::nan(""), 0, 0}), Acad::eOk);
    EXPECT_NE(mtext.setAttachment(AcDbMText::AttachmentPoint(0)), Acad::eOk);
    EXPECT_NE(mtext.setDirection({0, 0, 0}), Acad::eOk);
    // The refused setters must have changed nothing: a new text still has height 2.5 and a new
    // mtext is still attached at the top left.
    EXPECT_EQ(text.height(), 2.5);
    EXPECT_EQ(mtext.attachment(), AcDbMText::kTopLeft);
}

TEST(Geometry, PointsCompareWithTheGlobalTolerance) {
    AcGePoint3d p(1, 2, 3);
    // The two offsets bracket the default tolerance: 1e-11 counts as equal, 1e-9 does not.
    EXPECT_TRUE(p.isEqualTo({1, 2, 3 + 1e-11}));
    EXPECT_FALSE(p.isEqualTo({1, 2, 3 + 1e-9}));
    AcGeTol loose;
    loose.setEqualPoint(0.01);
    EXPECT_TRUE(p.isEqualTo({1.005, 2, 3}, loose));
    EXPECT_TRUE(AcGePoint3d::kOrigin.isEqualTo({0, 0, 0}, AcGeContext::gTol));
}

}  // namespace

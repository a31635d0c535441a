// The journal's records in process: a journal cut at any byte of its last record, or damaged
// there, keeps every record before it, and replaying those on a fresh read of the drawing gives
// the drawing they made; what the steps left unsaved is counted as the history counts it.
#include "journal.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "dxf/drawing.h"
#include "journal_format.h"
#include "recovery.h"
#include "standin/binary_fields.h"
#include "standin/host_text.h"
#include "standin/label_snapshot.h"
#include "standin/undo_history.h"
#include "tvrhost_fixture.h"

namespace tvrhost_test {
namespace {

using tvrhost::JournalStep;

std::unique_ptr<dxf::Drawing> readPlan(const fs::path& plan) {
    dxf::ReadResult read = dxf::readDrawing(plan);
    EXPECT_TRUE(read) << read.error();
    return read ? std::move(*read) : nullptr;
}

// Places a copy of label 85 reading 161.86 at x,y, as the jig appends it; the step that keeps it.
JournalStep place(dxf::Drawing& drawing, double x, double y) {
    AcDbDatabase& database = drawing.database();
    const AcDbEntity* source = database.peek(database.idOf(AcDbHandle(0x85)));
    AcDbText* copy = AcDbText::cast(source->clone());
    copy->setTextString(standin::toHost(u"161.86").c_str());
    copy->setPosition({x, y, 0});
    const AcDbObjectId id = database.appendToModelSpace(copy);
    return tvrhost::placedStep(id.handle().value(), standin::labelSnapshot(*database.peek(id)));
}

// The drawing that the steps make of a fresh read of the plan, as written.
std::string replayed(const fs::path& plan, const std::vector<JournalStep>& steps) {
    std::unique_ptr<dxf::Drawing> drawing = readPlan(plan);
    standin::UndoHistory history(drawing->database());
    const tvrhost::Replayed done = tvrhost::replaySteps(steps, drawing->database(), history);
    EXPECT_EQ(done.steps, steps.size()) << done.stopped;
    return dxf::writeDrawing(*drawing).value();
}

// A record framed as the journal frames it, around any payload.
std::string framed(const std::string& payload) {
    standin::ByteWriter length;
    length.u32(static_cast<std::uint32_t>(payload.size()));
    const standin::Sha256Digest checksum = standin::sha256(length.data() + payload);
    return length.data() + std::string(checksum.begin(), checksum.end()) + payload;
}

TEST_F(TvrhostTest, AJournalCutOrDamagedInItsLastRecordKeepsTheRecordsBefore) {
    const fs::path plan = samplePlan();
    std::unique_ptr<dxf::Drawing> drawing = readPlan(plan);
    const std::string header =
        tvrhost::headerRecord(tvrhost::journalHeader(plan, drawing->document().bytes()));
    const JournalStep first = place(*drawing, 1, 2);
    const std::string afterFirst = dxf::writeDrawing(*drawing).value();
    const JournalStep second = place(*drawing, 3, 4);
    const std::string whole = header + tvrhost::stepRecord(first) + tvrhost::stepRecord(second);
    const std::size_t lastBegins = header.size() + tvrhost::stepRecord(first).size();

    const tvrhost::JournalContents all = tvrhost::parseJournal(whole);
    ASSERT_EQ(all.steps.size(), 2u) << all.stopped;
    EXPECT_EQ(all.stopped, "");
    EXPECT_EQ(all.ends, (std::vector<std::size_t>{header.size(), lastBegins, whole.size()}));
    EXPECT_EQ(replayed(plan, all.steps), dxf::writeDrawing(*drawing).value());

    for (std::size_t cut = lastBegins; cut < whole.size(); ++cut) {
        const tvrhost::JournalContents contents = tvrhost::parseJournal(whole.substr(0, cut));
        ASSERT_EQ(contents.steps.size(), 1u) << "cut at " << cut;
        EXPECT_EQ(contents.stopped, cut == lastBegins ? "" : "its last record was cut short")
            << "cut at " << cut;
        EXPECT_EQ(contents.ends.back(), lastBegins);
        EXPECT_TRUE(replayed(plan, contents.steps) == afterFirst) << "cut at " << cut;
    }
    for (std::size_t at = lastBegins; at < whole.size(); ++at) {
        std::string damaged = whole;
        damaged[at] = static_cast<char>(damaged[at] ^ 0x40);
        const tvrhost::JournalContents contents = tvrhost::parseJournal(damaged);
        EXPECT_EQ(contents.steps.size(), 1u) << "damaged at " << at;
        EXPECT_NE(contents.stopped, "") << "damaged at " << at;
    }
}

// Whole journals that mean nothing stop where they stop meaning something, and say why.
// The drawing's hash is taken a part at a time, each part told as hashed (its pages may then
// leave memory): the parts tile the bytes and the hash is the file's, as a journal made after a
// save over the drawing hashes it.
TEST_F(TvrhostTest, AJournalHeaderHashesTheDrawingInPartsToldAsHashed) {
    std::string bytes;
    for (int i = 0; bytes.size() < (std::size_t{9} << 20); ++i) bytes += std::to_string(i) + '\n';
    const fs::path drawing = dir_ / "large.dxf";
    std::ofstream(drawing, std::ios::binary) << bytes;
    std::vector<std::string_view> told;
    const tvrhost::JournalHeader header =
        tvrhost::journalHeader(drawing, bytes, [&](std::string_view part) { told.push_back(part); });
    EXPECT_EQ(standin::hexOf(header.hash),
              standin::hexOf(tvrhost::journalHeaderOfFile(drawing).value().hash));
    ASSERT_GT(told.size(), 1u);
    const char* next = bytes.data();
    for (const std::string_view part : told) {
        EXPECT_EQ(part.data(), next);
        next = part.data() + part.size();
    }
    EXPECT_EQ(next, bytes.data() + bytes.size());
}

TEST_F(TvrhostTest, AJournalThatMeansNothingSaysWhy) {
    standin::ByteWriter otherVersion;
    otherVersion.bytes("tvrhost journal");
    otherVersion.u32(99);
    const std::string header = tvrhost::headerRecord({});
    standin::ByteWriter unknownStep;
    unknownStep.u8(9);
    unknownStep.i64(0);
    standin::ByteWriter huge;
    huge.u32(0x7FFFFFFF);
    const struct {
        const char* what;
        std::string bytes;
        bool header;
        const char* stopped;
    } rows[] = {
        {"nothing", "", false, ""},
        {"a cut header", header.substr(0, 20), false, "its last record was cut short"},
        {"another version", framed(otherVersion.data()), false,
         "it is not a journal of this version of tvrhost"},
        {"an unknown step", header + framed(unknownStep.data()), true,
         "a record holds no step this tvrhost knows"},
        {"a record claiming 2 GB", header + huge.data() + std::string(40, 'x'), true,
         "a record is damaged (it claims 2147483647 bytes)"},
    };
    for (const auto& row : rows) {
        const tvrhost::JournalContents contents = tvrhost::parseJournal(row.bytes);
        EXPECT_EQ(contents.header.has_value(), row.header) << row.what;
        EXPECT_TRUE(contents.steps.empty()) << row.what;
        EXPECT_EQ(contents.stopped, row.stopped) << row.what;
    }
}

// What is unsaved is what differs from the last save (or the drawing as opened).
TEST(UnsavedWork, CountsWhatDiffersFromTheLastSave) {
    const struct {
        const char* steps;  // p placed (the next handle), u undone, r redone, s saved
        std::size_t placed, undone;
    } rows[] = {
        {"", 0, 0},    {"pp", 2, 0},   {"ppu", 1, 0},    {"ppus", 0, 0},   {"psp", 1, 0},
        {"psu", 0, 1}, {"psur", 0, 0}, {"ppupup", 2, 0}, {"ppsuup", 1, 2},
    };
    for (const auto& row : rows) {
        std::vector<JournalStep> steps;
        std::uint64_t handle = 0xA0;
        for (const char* c = row.steps; *c; ++c) {
            JournalStep::Kind kind = *c == 'p'   ? JournalStep::Kind::Placed
                                     : *c == 'u' ? JournalStep::Kind::Undone
                                     : *c == 'r' ? JournalStep::Kind::Redone
                                                 : JournalStep::Kind::Saved;
            steps.push_back(kind == JournalStep::Kind::Saved ? tvrhost::savedStep("out.dxf")
                                                             : tvrhost::labelStep(kind, ++handle));
        }
        const tvrhost::UnsavedWork work = tvrhost::unsavedWork(steps);
        EXPECT_EQ(work.placed, row.placed) << row.steps;
        EXPECT_EQ(work.undone, row.undone) << row.steps;
    }
}

}  // namespace
}  // namespace tvrhost_test

// The journal's file format: what tvrhost writes, step by step, so that a session cut short (a
// crash, a killed process, a lost terminal, a power cut) can be brought back on the next start.
//
// A journal is a run of records. Each record is
//     u32 payload length | 32-byte SHA-256 of (the length's 4 bytes + payload) | payload
// little-endian (binary_fields.h). The first record is the header: the magic "tvrhost journal",
// the format's version, the opened drawing's full path, its size and SHA-256 (a journal is applied
// only to those very bytes) and when the session began. Every later record is one step:
//     u8 kind | i64 time (seconds since 1970, UTC) | what the kind needs:
//     placed  u64 handle | the label's snapshot (label_snapshot.h), bytes with their length
//     undone  u64 handle of the label taken back
//     redone  u64 handle of the label brought back
//     saved   the path saved to, UTF-8 bytes with their length
// A placement is kept as the label itself, handle and all, not as the answers that made it, so
// that replaying it on a fresh read of the drawing gives the very same label and bytes.
//
// Reading takes the records in order and stops at the first one that is cut short (the end of
// the file comes first: a crash during a write), that fails its checksum, that is longer than
// kMaxRecordBytes, or that means nothing; what came before it is kept, and where it stopped is
// said. Reading never allocates more than the file's own size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "standin/sha256.h"

namespace tvrhost {

inline constexpr std::uint32_t kJournalVersion = 1;
// No record of this program comes near it (a placed label's snapshot is a few hundred bytes).
inline constexpr std::size_t kMaxRecordBytes = 1 << 20;

struct JournalHeader {
    std::string drawing;  // the drawing's full path, UTF-8
    std::uint64_t size = 0;
    standin::Sha256Digest hash{};
    std::int64_t started = 0;
};

struct JournalStep {
    enum class Kind : std::uint8_t { Placed = 1, Undone = 2, Redone = 3, Saved = 4 };
    Kind kind = Kind::Placed;
    std::int64_t time = 0;
    std::uint64_t handle = 0;  // placed, undone, redone
    std::string snapshot;      // placed
    std::string savedTo;       // saved
};

// Steps made now.
JournalStep placedStep(std::uint64_t handle, std::string snapshot);
JournalStep labelStep(JournalStep::Kind kind, std::uint64_t handle);  // undone or redone
JournalStep savedStep(std::string path);

// One record, framed: length, checksum and payload.
std::string headerRecord(const JournalHeader& header);
std::string stepRecord(const JournalStep& step);

struct JournalContents {
    std::optional<JournalHeader> header;  // none when even the header is not whole
    std::vector<JournalStep> steps;
    // Where each whole record ends: ends[0] the header's, ends[i] the i-th step's.
    std::vector<std::size_t> ends;
    // Why reading stopped before the end of the bytes; empty when every byte was read.
    std::string stopped;
};

JournalContents parseJournal(std::string_view bytes);

}  // namespace tvrhost

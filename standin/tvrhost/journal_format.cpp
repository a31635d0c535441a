/*
 * Turns journal headers and steps into checksummed records and back. Writing lays out the fields
 * as a payload, which framed() then prefixes with its length and checksum. parseJournal() goes the
 * other way, checking each frame before readHeader() or readStep() looks inside it, and takes the
 * first record as the header and later ones as steps. Payload fields carry no names, so each
 * writer and its reader must keep the same fields in the same order, and a change to either calls
 * for a new kJournalVersion.
 */
#include "journal_format.h"

#include <algorithm>
#include <ctime>

#include "standin/binary_fields.h"

namespace tvrhost {
namespace {

constexpr std::string_view kMagic = "tvrhost journal";
// These must match the u32 and the SHA-256 digest that framed() writes: 36 bytes before each
// payload.
constexpr std::size_t kLengthBytes = 4;
constexpr std::size_t kChecksumBytes = 32;

// The checksum covers the length as well, so a damaged length is caught even when it still fits
// the file. The limit kMaxRecordBytes is not checked here, only when reading.
std::string framed(const std::string& payload) {
    standin::ByteWriter length;
    length.u32(static_cast<std::uint32_t>(payload.size()));
    standin::Sha256 hash;
    hash.update(length.data());
    hash.update(payload);
    const standin::Sha256Digest checksum = hash.finish();
    std::string record = length.take();
    record.append(reinterpret_cast<const char*>(checksum.data()), checksum.size());
    return record + payload;
}

std::optional<JournalHeader> readHeader(std::string_view payload) {
    standin::ByteReader in(payload);
    JournalHeader header;
    const std::string_view magic = in.bytes();
    const std::uint32_t version = in.u32();
    header.drawing = std::string(in.bytes());
    header.size = in.u64();
    const std::string_view hash = in.raw(header.hash.size());
    header.started = in.i64();
    // The reads above are judged together, once, and the hash is copied only after they have
    // passed.
    if (!in.done() || magic != kMagic || version != kJournalVersion) return std::nullopt;
    std::copy(hash.begin(), hash.end(), header.hash.begin());
    return header;
}

std::optional<JournalStep> readStep(std::string_view payload) {
    standin::ByteReader in(payload);
    JournalStep step;
    const std::uint8_t kind = in.u8();
    // The enum has a fixed underlying type, so any byte may be cast to it; an unknown one, such as
    // 5, reaches the default case below and is refused.
    step.kind = static_cast<JournalStep::Kind>(kind);
    step.time = in.i64();
    switch (step.kind) {
        case JournalStep::Kind::Placed:
            step.handle = in.u64();
            step.snapshot = std::string(in.bytes());
            break;
        case JournalStep::Kind::Undone:
        case JournalStep::Kind::Redone:
            step.handle = in.u64();
            break;
        case JournalStep::Kind::Saved:
            step.savedTo = std::string(in.bytes());
            break;
        default:
            return std::nullopt;
    }
    if (!in.done()) return std::nullopt;
    return step;
}

// Fields that the kind does not use keep their defaults, and stepRecord() does not write them.
JournalStep stepNow(JournalStep::Kind kind) {
    JournalStep step;
    step.kind = kind;
    step.time = static_cast<std::int64_t>(std::time(nullptr));
    return step;
}

}  // namespace

JournalStep placedStep(std::uint64_t handle, std::string snapshot) {
    JournalStep step = stepNow(JournalStep::Kind::Placed);
    step.handle = handle;
    step.snapshot = std::move(snapshot);
    return step;
}

// Sets no snapshot or path, so Placed or Saved passed here would make a step without its content.
JournalStep labelStep(JournalStep::Kind kind, std::uint64_t handle) {
    JournalStep step = stepNow(kind);
    step.handle = handle;
    return step;
}

JournalStep savedStep(std::string path) {
    JournalStep step = stepNow(JournalStep::Kind::Saved);
    step.savedTo = std::move(path);
    return step;
}

std::string headerRecord(const JournalHeader& header) {
    standin::ByteWriter out;
    out.bytes(kMagic);
    out.u32(kJournalVersion);
    out.bytes(header.drawing);
    out.u64(header.size);
    out.raw({reinterpret_cast<const char*>(header.hash.data()), header.hash.size()});
    out.i64(header.started);
    return framed(out.data());
}

// An undone step, for example, has a payload of 1 + 8 + 8 = 17 bytes and so a record of 53.
std::string stepRecord(const JournalStep& step) {
    standin::ByteWriter out;
    out.u8(static_cast<std::uint8_t>(step.kind));
    out.i64(step.time);
    switch (step.kind) {
        case JournalStep::Kind::Placed:
            out.u64(step.handle);
            out.bytes(step.snapshot);
            break;
        case JournalStep::Kind::Undone:
        case JournalStep::Kind::Redone:
            out.u64(step.handle);
            break;
        case JournalStep::Kind::Saved:
            out.bytes(step.savedTo);
            break;
    }
    return framed(out.data());
}

// `at` moves on only past a record that was accepted, so the last of `ends` is the length of the
// usable part. With a 200-byte header record, a 53-byte step and 20 stray bytes, `ends` is 200 and
// 253, and `stopped` is set because 20 is less than 36.
JournalContents parseJournal(std::string_view bytes) {
    JournalContents contents;
    std::size_t at = 0;
    while (at < bytes.size()) {
        const std::string_view rest = bytes.substr(at);
        if (rest.size() < kLengthBytes + kChecksumBytes) {
            contents.stopped = "its last record was cut short";
            break;
        }
        standin::ByteReader frame(rest);
        const std::uint32_t length = frame.u32();
        const std::string_view checksum = frame.raw(kChecksumBytes);
        // Tested before the remaining size, so an absurd length is reported as damage and not as a
        // cut-short write.
        if (length > kMaxRecordBytes) {
            contents.stopped =
                "a record is damaged (it claims " + std::to_string(length) + " bytes)";
            break;
        }
        // The subtraction cannot wrap, as at least 36 bytes were found above.
        if (rest.size() - kLengthBytes - kChecksumBytes < length) {
            contents.stopped = "its last record was cut short";
            break;
        }
        const std::string_view payload = frame.raw(length);
        standin::Sha256 hash;
        hash.update(rest.substr(0, kLengthBytes));
        hash.update(payload);
        const standin::Sha256Digest expected = hash.finish();
        // The cast matters where char is signed: a byte of 0x80 would otherwise compare as -128
        // against 128.
        if (!std::equal(expected.begin(), expected.end(), checksum.begin(),
                        [](std::uint8_t a, char b) { return a == static_cast<std::uint8_t>(b); })) {
            contents.stopped = "a record fails its checksum";
            break;
        }
        // Without a readable header no step is taken, and `ends` stays empty.
        if (!contents.header) {
            contents.header = readHeader(payload);
            if (!contents.header) {
                contents.stopped = "it is not a journal of this version of tvrhost";
                break;
            }
        } else {
            std::optional<JournalStep> step = readStep(payload);
            if (!step) {
                contents.stopped = "a record holds no step this tvrhost knows";
                break;
            }
            contents.steps.push_back(std::move(*step));
        }
        at += kLengthBytes + kChecksumBytes + length;
        contents.ends.push_back(at);
    }
    return contents;
}

}  // namespace tvrhost

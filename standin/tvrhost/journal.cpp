/*
 * Names, starts and extends the file that records a session's steps. A header ties the journal to
 * one drawing by path, size and SHA-256 hash, and step records follow it. The file is made when
 * the first step is kept, or taken over already open from an earlier session. After a failed write
 * the Journal stops keeping, and later steps are accepted without being written.
 */
#include "journal.h"

#include <ctime>
#include <fstream>

#include "standin/path_text.h"
#include "standin/sha256.h"

namespace tvrhost {

namespace fs = std::filesystem;

namespace {

// Readable letters of a file's stem: ASCII letters, digits, - and _, the rest as _ (a Chinese
// name becomes a run of _, the digest tells drawings apart).
std::string readableStem(const fs::path& drawing) {
    constexpr std::size_t kLongest = 40;
    std::string stem;
    for (char c : standin::utf8Of(drawing.stem())) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == '-' || c == '_';
        if (stem.size() == kLongest) break;
        // Continuation bytes add nothing, so a character of several bytes gives one mark: "Plan
        // 2号" becomes "Plan_2_".
        if (plain || (static_cast<unsigned char>(c) & 0xC0) != 0x80) stem += plain ? c : '_';
    }
    return stem.empty() ? "drawing" : stem;
}

}  // namespace

fs::path journalPath(const fs::path& stateFolder, const fs::path& drawing) {
    const std::string digest = standin::hexOf(standin::sha256(journalKey(drawing)));
    // Sixteen hex digits are 64 bits of the digest, enough to keep drawings with the same readable
    // stem apart.
    return stateFolder / (readableStem(drawing) + "-" + digest.substr(0, 16) + ".journal");
}

namespace {

std::string fullPath(const fs::path& drawing) {
    std::error_code error;
    const fs::path full = fs::weakly_canonical(fs::absolute(drawing, error), error);
    // A path that cannot be resolved is recorded as it was given.
    return standin::utf8Of(error ? drawing : full);
}

}  // namespace

// Hashes bytes already in memory, in pieces of 4 MiB, and hands each piece to hashed afterwards:
// 10 MiB give calls of 4, 4 and 2. The callback may be null, and empty input never calls it.
JournalHeader journalHeader(const fs::path& drawing, std::string_view bytes,
                            const std::function<void(std::string_view)>& hashed) {
    constexpr std::size_t kPiece = std::size_t{4} << 20;
    standin::Sha256 hash;
    for (std::size_t at = 0; at < bytes.size(); at += kPiece) {
        const std::string_view piece = bytes.substr(at, kPiece);
        hash.update(piece);
        if (hashed) hashed(piece);
    }
    return {.drawing = fullPath(drawing),
            .size = bytes.size(),
            .hash = hash.finish(),
            .started = static_cast<std::int64_t>(std::time(nullptr))};
}

// Gives the same size and hash as journalHeader for the same bytes, but reads 1 MiB at a time so
// that the file is never held whole.
standin::Result<JournalHeader> journalHeaderOfFile(const fs::path& drawing) {
    std::ifstream in(drawing, std::ios::binary);
    standin::Sha256 hash;
    std::uint64_t size = 0;
    std::string piece(std::size_t{1} << 20, '\0');
    while (in) {
        in.read(piece.data(), static_cast<std::streamsize>(piece.size()));
        // The last read usually comes up short and sets the stream's fail state, yet the bytes it
        // got still count; gcount says how many.
        const auto got = static_cast<std::size_t>(in.gcount());
        hash.update(std::string_view(piece).substr(0, got));
        size += got;
    }
    // A file that did not open never reaches its end, so this one test covers both that and a read
    // that broke off.
    if (!in.eof()) return standin::Failure{"cannot read " + standin::utf8Of(drawing)};
    return JournalHeader{.drawing = fullPath(drawing),
                         .size = size,
                         .hash = hash.finish(),
                         .started = static_cast<std::int64_t>(std::time(nullptr))};
}

Journal::Journal(fs::path path, std::function<standin::Result<JournalHeader>()> header)
    : path_(std::move(path)), header_(std::move(header)) {}

Journal::~Journal() = default;

void Journal::stop() { keeping_ = false; }

standin::Result<void> Journal::takeOver(std::unique_ptr<JournalFile> file, std::size_t size) {
    // What lies beyond size is cut off before the file is adopted, so new steps follow directly on
    // the part that was accepted.
    standin::Result<void> cut = file->truncate(size);
    if (!cut) {
        stop();
        return cut;
    }
    file_ = std::move(file);
    keeping_ = true;
    return {};
}

standin::Result<void> Journal::begin() {
    // The header comes first: if it cannot be made, no folder or file is created.
    standin::Result<JournalHeader> header = header_();
    if (!header) return standin::Failure{header.error()};
    standin::Result<void> folder = makeFolder(path_.parent_path());
    if (!folder) return folder;
    JournalFile::Opened opened = JournalFile::open(path_, true);
    switch (opened.status) {
        case JournalFile::Status::Opened:
            break;
        case JournalFile::Status::InUse:
            return standin::Failure{"another tvrhost is working on this drawing and holds " +
                                    standin::utf8Of(path_)};
        default:
            return standin::Failure{opened.error};
    }
    // A file left there meanwhile by a session that did not end cleanly (it holds more than no
    // bytes) stays as it was.
    if (!opened.file->readAll(0)) {
        return standin::Failure{"a journal of another session appeared at " +
                                standin::utf8Of(path_) + "; it is left as it is"};
    }
    standin::Result<void> written = opened.file->append(headerRecord(*header));
    if (!written) return written;
    // Adopted only once the header is written, so file_ never points to a journal without one.
    file_ = std::move(opened.file);
    return {};
}

standin::Result<void> Journal::keep(const JournalStep& step) {
    if (!keeping_) return {};
    // The first step creates the file; a session that keeps no step leaves none behind. After
    // takeOver file_ is set, and begin is skipped.
    standin::Result<void> kept = file_ ? standin::Result<void>() : begin();
    if (kept) kept = file_->append(stepRecord(step));
    // Stopping at the first failure means no later step is written after a gap.
    if (!kept) stop();
    return kept;
}

void Journal::remove() {
    if (file_) file_->remove();
    // With file_ empty again, a further step would start a new journal through begin, if steps are
    // still being kept.
    file_.reset();
}

}  // namespace tvrhost

/*
 * Decides at start what becomes of the journal an earlier session left, and brings its work back
 * when asked to. The recorded steps are first run over plain handles, without touching the
 * drawing, to learn what was unsaved and word it for the user. Only when the choice is to recover
 * are the same steps run again, this time on the real database and undo history. The replay stops
 * at the first step that does not fit, and the number of steps applied then picks the position at
 * which the session's own journal takes over the file.
 */
#include "recovery.h"

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <set>

#include "standin/label_snapshot.h"
#include "standin/path_text.h"
#include "standin/text.h"

namespace tvrhost {

namespace fs = std::filesystem;

namespace {

// A journal is read whole; one this large is no journal of tvrhost's (a step is a few hundred
// bytes).
constexpr std::size_t kLargestJournal = std::size_t{256} << 20;

std::string count(std::size_t n, const char* what) {
    return std::to_string(n) + " " + what + (n == 1 ? "" : "s");
}

// "18:02", or "2026-12-16 18:02" on another day than today.
std::string timeText(std::int64_t seconds) {
    const std::time_t at = static_cast<std::time_t>(seconds);
    const std::time_t now = std::time(nullptr);
    // One thread asks, at start, before any other thread is made.
    std::tm when = *std::localtime(&at);
    // Each result is copied out at once, because localtime may hand back the same static buffer on
    // both calls; two kept pointers would then compare a day with itself.
    const std::tm today = *std::localtime(&now);
    // The year is compared too, since tm_yday repeats every year.
    const bool sameDay = when.tm_year == today.tm_year && when.tm_yday == today.tm_yday;
    char text[32];
    std::strftime(text, sizeof text, sameDay ? "%H:%M" : "%Y-%m-%d %H:%M", &when);
    return text;
}

// Whether undo or redo gave the label the journal says it did.
bool sameHandle(std::optional<AcDbObjectId> id, std::uint64_t handle) {
    // An empty id means there was nothing to undo or redo, which counts as a mismatch like a wrong
    // handle does.
    return id && id->handle().value() == handle;
}

// Moves a journal that cannot be applied out of the way, so that this session can keep its own.
std::string setAside(const fs::path& journal) {
    fs::path old = journal;
    old += ".old";
    // With an error code the rename does not throw, so a failure only changes the wording of the
    // caller's warning.
    std::error_code error;
    fs::rename(journal, old, error);
    return error ? "left at " + standin::utf8Of(journal) : "kept as " + standin::utf8Of(old);
}

}  // namespace

UnsavedWork unsavedWork(const std::vector<JournalStep>& steps) {
    // The history over the labels' handles, as UndoHistory keeps it over their ids.
    std::vector<std::uint64_t> history;
    // The first `done` handles of the history are in the drawing and the rest can be redone; the
    // guards below keep done between 0 and history.size().
    std::size_t done = 0;
    // Empty until a Saved step, so without one every label still live at the end counts as placed.
    std::set<std::uint64_t> saved;
    std::size_t sinceSave = 0;
    auto live = [&] { return std::set<std::uint64_t>(history.begin(), history.begin() + done); };
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const JournalStep& step = steps[i];
        switch (step.kind) {
            case JournalStep::Kind::Placed:
                // A new label drops what could be redone: with history A, B and done 1, placing C
                // gives A, C and done 2.
                history.resize(done);
                history.push_back(step.handle);
                ++done;
                break;
            case JournalStep::Kind::Undone:
                // The step's handle is not compared here; replaySteps does that against the real
                // history.
                if (done > 0) --done;
                break;
            case JournalStep::Kind::Redone:
                if (done < history.size()) ++done;
                break;
            case JournalStep::Kind::Saved:
                saved = live();
                sinceSave = i + 1;
                break;
        }
    }
    // The two sets are compared rather than steps counted, so an undo and its redo cancel out.
    // Placed A, placed B, saved, undone B, placed C leaves {A, C} against a saved {A, B}: one
    // placed, one undone.
    const std::set<std::uint64_t> now = live();
    UnsavedWork work;
    for (std::uint64_t handle : now) work.placed += saved.count(handle) == 0;
    for (std::uint64_t handle : saved) work.undone += now.count(handle) == 0;
    // The times span every step after the save, even those that cancelled out: placed 18:02,
    // undone 18:03, placed 18:07 is one label, 18:02-18:07. A first of 0 means not set yet.
    for (std::size_t i = sinceSave; i < steps.size(); ++i) {
        if (work.first == 0) work.first = steps[i].time;
        work.last = steps[i].time;
    }
    return work;
}

// Meant for work that is not empty; with both counts zero only the times would be left.
std::string describe(const UnsavedWork& work) {
    std::string text;
    if (work.placed > 0) text = count(work.placed, "label") + " placed";
    if (work.undone > 0) {
        text += text.empty() ? count(work.undone, "label") + " undone"
                             : " and " + std::to_string(work.undone) + " undone";
    }
    const std::string first = timeText(work.first), last = timeText(work.last);
    // The formatted texts are compared, not the seconds, so steps within one minute show a single
    // time.
    return text + " " + (first == last ? first : first + "-" + last);
}

Replayed replaySteps(const std::vector<JournalStep>& steps, AcDbDatabase& database,
                     standin::UndoHistory& history) {
    Replayed replayed;
    for (const JournalStep& step : steps) {
        const std::string handle = standin::handleText(step.handle);
        switch (step.kind) {
            case JournalStep::Kind::Placed: {
                std::unique_ptr<AcDbEntity> label = standin::labelFromSnapshot(step.snapshot);
                if (!label) {
                    replayed.stopped = "the label " + handle + " cannot be made again";
                    return replayed;
                }
                // The label goes in under the handle it had in the journal, because later Undone
                // and Redone steps name it by that handle. A null id is taken to mean that the
                // handle is in use.
                const AcDbObjectId id =
                    database.addEntity(std::move(label), AcDbHandle(step.handle));
                if (id.isNull()) {
                    replayed.stopped = "the drawing has an entity " + handle + " already";
                    return replayed;
                }
                // Recorded only once the database has accepted the label, so the history holds no
                // id for a label that was refused.
                history.placed(id);
                break;
            }
            case JournalStep::Kind::Undone:
                if (!sameHandle(history.undo(), step.handle)) {
                    history.redo();
                    replayed.stopped = "the label " + handle + " was not the last placed";
                    return replayed;
                }
                break;
            case JournalStep::Kind::Redone:
                if (!sameHandle(history.redo(), step.handle)) {
                    history.undo();
                    replayed.stopped = "the label " + handle + " was not the last undone";
                    return replayed;
                }
                break;
            // A save changes nothing in the drawing, but it still counts as a step, which keeps
            // the count in line with the journal's records.
            case JournalStep::Kind::Saved:
                break;
        }
        // Steps that do not fit return before this, so the count is also the index of the first
        // step not applied.
        ++replayed.steps;
    }
    return replayed;
}

void recoverEarlierSession(Host& host, RecoveryChoice choice,
                           const std::function<standin::Result<JournalHeader>()>& current,
                           const std::string& name, std::ostream& errors) {
    Journal& journal = host.journal;
    if (!journal.keeping()) return;  // no state folder: nothing to look in
    const std::string unprotected =
        "; this session keeps no journal (its work is not recovered "
        "after a crash)\n";
    JournalFile::Opened opened = JournalFile::open(journal.path(), false);
    // From here on, each path that leaves the file in place stops this session's journal, since
    // both would use the same path. Paths that remove the file or hand it to setAside let the
    // session go on keeping one.
    switch (opened.status) {
        case JournalFile::Status::Missing:
            return;
        case JournalFile::Status::InUse:
            errors << "tvrhost: warning: another tvrhost is working on " << name << unprotected;
            journal.stop();
            return;
        case JournalFile::Status::Failed:
            errors << "tvrhost: warning: " << opened.error << unprotected;
            journal.stop();
            return;
        case JournalFile::Status::Opened:
            break;
    }
    JournalFile& file = *opened.file;
    standin::Result<std::string> bytes = file.readAll(kLargestJournal);
    if (!bytes) {
        errors << "tvrhost: warning: " << standin::utf8Of(journal.path()) << ": " << bytes.error()
               << unprotected;
        journal.stop();
        return;
    }
    const JournalContents contents = parseJournal(*bytes);
    // Without a header nothing can be matched to the drawing. The test for a cut first record
    // compares parseJournal's message word for word, so the two texts must stay the same;
    // otherwise such a file is set aside with a warning instead of quietly removed.
    if (!contents.header) {
        // Cut while its first record was written: the session had kept nothing yet.
        if (contents.ends.empty() && bytes->size() < kMaxRecordBytes &&
            contents.stopped == "its last record was cut short") {
            file.remove();
            return;
        }
        // The file is let go before setAside renames it, as Windows can refuse to rename an open
        // file. `file` refers into opened.file and must not be used after this.
        opened.file.reset();
        errors << "tvrhost: warning: the journal of an earlier session on " << name
               << " cannot be read (" << contents.stopped << "); it is not applied, "
               << setAside(journal.path()) << "\n";
        return;
    }
    // Asked for only once there is a readable header to compare with, so the earlier returns do
    // without it.
    standin::Result<JournalHeader> now = current();
    if (!now) {
        errors << "tvrhost: warning: " << now.error() << unprotected;
        journal.stop();
        return;
    }
    // The steps carry handles that suit only the drawing they were made on, so a difference in
    // either size or hash rules out a replay.
    if (now->size != contents.header->size || now->hash != contents.header->hash) {
        opened.file.reset();
        errors << "tvrhost: warning: the journal of an earlier session on " << name
               << " was made for the drawing as it was then, and it has changed since; it is not "
                  "applied, "
               << setAside(journal.path()) << "\n";
        return;
    }
    const UnsavedWork work = unsavedWork(contents.steps);
    // Steps may exist and still leave nothing unsaved, for example when a label was placed and
    // then undone.
    if (work.empty()) {
        file.remove();
        return;
    }
    // The verb follows the sum of both counts: one label placed gives "was", one placed and one
    // undone gives "were".
    std::string found =
        describe(work) + (work.placed + work.undone == 1 ? " was" : " were") + " not saved";
    // A damaged tail does not rule out recovery; the steps read before it are still offered.
    if (!contents.stopped.empty()) {
        found += " (" + contents.stopped + "; every step before it is there)";
    }
    if (choice == RecoveryChoice::Ask) {
        if (!host.ask) {
            errors << "tvrhost: an earlier session on " << name << " did not end cleanly: " << found
                   << ". Its journal is kept: start tvrhost with --recover to recover the work, "
                      "or with --discard-recovery to drop it"
                   << unprotected;
            journal.stop();
            return;
        }
        const std::optional<bool> recover =
            host.ask("An earlier session on this drawing did not end cleanly: " + found +
                     ".\nRecover the unsaved work? (yes/no) ");
        // No answer differs from a no: the file stays for a later start, while a no goes on to the
        // discard below.
        if (!recover) {
            host.print("It is kept for a later start of tvrhost on " + name +
                       ". This session keeps no journal.\n");
            journal.stop();
            return;
        }
        // Past this point the choice is either Recover or Discard, never Ask.
        choice = *recover ? RecoveryChoice::Recover : RecoveryChoice::Discard;
    }
    if (choice == RecoveryChoice::Discard) {
        file.remove();
        host.print("Dropped the unsaved work of an earlier session: " + found + ".\n");
        return;
    }
    // All steps are replayed, not just those after the last save, so that the undo history is
    // rebuilt from its beginning.
    const Replayed replayed = replaySteps(contents.steps, host.database, host.history);
    // The open file passes to the session's journal. The position is chosen by the number of steps
    // applied, so ends needs one entry more than there are steps: after 2 of 5 it is ends[2], and
    // ends[0] stands for none applied.
    standin::Result<void> kept =
        journal.takeOver(std::move(opened.file), contents.ends[replayed.steps]);
    // describe(work) covers the whole journal, so it is printed only after a full replay; a
    // partial one reports its step count instead.
    if (replayed.stopped.empty()) {
        host.print("Recovered: " + describe(work) +
                   " (undo takes the steps back one by one; save writes the drawing).\n");
    } else {
        host.print("Recovered the first " + count(replayed.steps, "step") + " of " +
                   std::to_string(contents.steps.size()) + ": then " + replayed.stopped + ".\n");
    }
    // Checked last because the replayed labels are in the drawing whether or not the journal could
    // be taken over.
    if (!kept) {
        host.print("Warning: the journal cannot be written (" + kept.error() +
                   "): work from here on is not recovered after a crash; save it.\n");
    }
}

}  // namespace tvrhost

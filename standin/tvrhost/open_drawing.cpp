/*
 * Ties one drawing to its undo history, journal and Host by filling the Host with references and
 * callbacks that reach back into this object. The constructor's initializers run in the order the
 * class declares its members, so the drawing and its path exist before the journal, history and
 * Host that use them. A save over the opened file moves the journal's base from the bytes read to
 * that file.
 */
#include "open_drawing.h"

#include "standin/path_text.h"

namespace tvrhost {

namespace {

std::filesystem::path journalPathOf(const standin::Result<std::filesystem::path>& stateFolder,
                                    const std::filesystem::path& drawing) {
    return stateFolder ? journalPath(*stateFolder, drawing) : std::filesystem::path();
}

}  // namespace

OpenDrawing::OpenDrawing(std::unique_ptr<dxf::Drawing> drawing, const DrawingPlace& place,
                         LineReader& reader,
                         const standin::Result<std::filesystem::path>& stateFolder)
    : drawing_(std::move(drawing)),
      path_(standin::pathFromUtf8(place.path)),
      journal_(journalPathOf(stateFolder, path_), [this] { return journalHeader(); }),
      history_(drawing_->database()),
      host_{.database = drawing_->database(),
            .history = history_,
            .journal = journal_,
            .writeDrawing =
                [this, backup = place.backup](const std::string& path) {
                    // `backup` is copied into the function, as `place` is only a reference and
                    // need not outlive the constructor.
                    return dxf::saveDrawing(*drawing_, standin::pathFromUtf8(path), backup);
                },
            .reader = reader,
            .inputPath = place.path,
            .outputPath = place.output,
            .overwrite = place.overwrite} {
    // Without a state folder the journal was built on an empty path, so it is stopped before
    // host() can hand it to a command.
    if (!stateFolder) journal_.stop();
    host_.savedOverOpened = [this] {
        // What was saved can no longer be taken back, and a crash from here on is recovered from
        // the file as saved.
        history_.clear();
        journal_.remove();
        savedOver_ = path_;
    };
}

standin::Result<JournalHeader> OpenDrawing::journalHeader() const {
    if (!savedOver_.empty()) return journalHeaderOfFile(savedOver_);
    // Tested only while nothing was saved over the drawing; a failed check gives its error instead
    // of a header.
    if (standin::Result<void> unchanged = drawing_->document().checkUnchanged(); !unchanged) {
        return standin::Failure{unchanged.error()};
    }
    const dxf::Document& document = drawing_->document();
    return tvrhost::journalHeader(path_, document.bytes(), [&document](std::string_view part) {
        dxf::releaseBytes(document.mapping(), document.bytes(), part);
    });
}

}  // namespace tvrhost

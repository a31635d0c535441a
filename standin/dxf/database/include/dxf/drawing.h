// A DXF drawing opened in the stand-in: the file's groups, kept byte for byte, and a database
// holding its labels, the TEXT and MTEXT entities (AcDbText, AcDbMText) with their properties.
// Every other entity stays bytes of the file: nothing can pick it, and it is written back as
// it came. The database names such an entity's type by its handle on demand
// (outsideEntityType, for the host's explanation of a pick that selected nothing), by
// scanning the ENTITIES and BLOCKS sections again; the entities inside a block count, the
// sub-entities VERTEX, SEQEND and ATTRIB and the BLOCK and ENDBLK records do not.
//
// Reading: `readDrawing` takes ASCII DXF of R12 to R2018 (AC1009 to AC1032). Reading checks
// every group of the file and gives each label its id and handle; the label's entity is built
// from its record the first time it is peeked at or opened (most of a large drawing's labels
// never are). The record is then read again from the document's bytes: once another program
// has rewritten the file they are mapped from (Document::checkUnchanged), a label not built
// before can no longer be (peek gives null, opening eNotApplicable). Labels of the
// ENTITIES section are in model space unless they belong to paper space (group 67, or an owner
// other than *Model_Space); labels inside blocks are not in model space. A label's group 5
// becomes its database handle; labels without one (R12 drawings written without handles)
// get handles in memory only. The database's handle seed starts above every handle in the
// file.
//
// Writing: `writeDrawing` gives the file's bytes unchanged, plus every entity appended to the
// database since reading (not erased) as a new record at the end of ENTITIES:
//   - a TEXT or MTEXT label that is a clone of a drawing entity (standin::cloneSource) is
//     written as a copy of that source's groups, with a new handle, its own text (MTEXT
//     contents in chunks of at most 250 bytes), its own insertion and alignment points and
//     other properties; owner and subclass markers stay the source's, except that a label
//     cloned from paper space or a block gets model space's owner. The source's extension
//     dictionary and reactors are not copied: they belong to the source.
//   - a label that is no clone is written from its properties alone.
//   - other appended entities cannot be written: writeDrawing fails, naming them.
// When the source has a handle the new label gets its database handle and $HANDSEED is raised
// past it; when the source has none (an R12 drawing without handles) neither does the label.
// A TEXT label whose position was moved while its alignment point stayed its source's (what
// moving a copy by its position does) has its alignment point moved with it, so a justified
// label shows where it was placed. Changes to entities that came from the file, and their
// erasure, are not written.
//
// Text goes out in the drawing's own encoding (see text_codec.h). Lines written anew use the
// file's line ending. Bytes after 0/EOF are written back as they came (warnings() says so).
//
// Not read: points of labels whose extrusion is not +Z are taken as they are stored (in the
// entity's own coordinate system); ^X control-character notation in values stays as written;
// MTEXT's group 50 is taken in degrees, as current writers store it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "dxf/document.h"
#include "dxf/text_codec.h"
#include "standin/database.h"
#include "standin/result.h"

namespace dxf {

// Owns its database; not copyable (entity ids point into the database), not movable.
class Drawing {
  public:
    Drawing(const Drawing&) = delete;
    Drawing& operator=(const Drawing&) = delete;

    const Document& document() const { return document_; }
    AcDbDatabase& database() { return database_; }
    const AcDbDatabase& database() const { return database_; }

    // $ACADVER, "AC1009" when the header has none.
    const std::string& version() const { return version_; }
    const TextCodec& codec() const { return codec_; }
    // Things the user should know that do not stop reading, each naming the file: bytes
    // after 0/EOF, a code page this machine cannot convert, a handle used twice.
    const std::vector<std::string>& warnings() const { return warnings_; }

    // The file's labels are the database's first fileLabelCount() entities, in file order.
    std::size_t fileLabelCount() const { return fileLabelCount_; }
    // Whether the id is of one of the file's labels (only they have a key: a LabelKey).
    bool isFileLabel(AcDbObjectId id) const { return database_.keyOf(id) != 0; }
    // The record of a file's label. Its line is not kept (0).
    Record labelRecord(AcDbObjectId id) const;
    // The handle of *Model_Space's BLOCK_RECORD, 0 when the drawing has none (R12).
    std::uint64_t modelSpaceOwner() const { return modelSpaceOwner_; }
    // $HANDSEED as read, 0 when the header has none.
    std::uint64_t handseed() const { return handseed_; }
    // The offsets of $HANDSEED's value in the document's bytes, begin == end when the header
    // has none.
    std::size_t handseedBegin() const { return handseedBegin_; }
    std::size_t handseedEnd() const { return handseedEnd_; }

  private:
    // Finds the file's entities that the database does not hold in the document's bytes.
    class FileEntities final : public AcDbDatabase::OutsideEntities {
      public:
        explicit FileEntities(const Document& document) : document_(document) {}
        std::string typeOf(AcDbHandle handle) const override;

      private:
        const Document& document_;
    };

    // Builds the database entity of a file's label from the drawing's document (also while it
    // is being read), walking the label's groups once where they lie. Its key is a LabelKey.
    // A walk over many labels (a pick tests them all) reads the file's pages back into memory;
    // where the bytes are mapped, they leave it again every few megabytes of the walk, whichever
    // way it goes (releaseBytes).
    class FileLabels final : public AcDbDatabase::EntityBuilder {
      public:
        explicit FileLabels(const Drawing& drawing) : drawing_(drawing) {}
        std::unique_ptr<AcDbEntity> build(std::size_t key) const override;

      private:
        const Drawing& drawing_;
        mutable std::size_t releasedAt_ = 0;  // where the walk was when pages last left
    };
    // Where a label lies, as far as its own groups do not tell: in a block (model space's or
    // another) or among the ENTITIES, where its groups 67 and 330 say.
    enum class LabelPlace : std::uint8_t { kEntities, kModelSpaceBlock, kOtherBlock };
    // What the database keeps of a file's label, as its key: where the label's record begins
    // and its place. An encoded key is never 0, since no label's record begins the file (a
    // file begins with 0/SECTION).
    struct LabelKey {
        std::size_t recordBegin;
        LabelPlace place;

        static constexpr int kPlaceBits = 2;
        std::size_t encode() const {
            return recordBegin << kPlaceBits | static_cast<std::size_t>(place);
        }
        static LabelKey decode(std::size_t key) {
            return {key >> kPlaceBits,
                    static_cast<LabelPlace>(key & ((std::size_t{1} << kPlaceBits) - 1))};
        }
    };

    Drawing() {
        database_.setOutsideEntities(&fileEntities_);
        database_.setEntityBuilder(&fileLabels_);
    }
    friend class DrawingReader;

    Document document_;
    AcDbDatabase database_;
    FileEntities fileEntities_{document_};
    FileLabels fileLabels_{*this};
    std::string version_ = "AC1009";
    TextCodec codec_;
    std::vector<std::string> warnings_;
    std::size_t fileLabelCount_ = 0;
    std::uint64_t modelSpaceOwner_ = 0;
    std::uint64_t handseed_ = 0;
    std::size_t handseedBegin_ = 0;
    std::size_t handseedEnd_ = 0;
};

// A drawing, or the message saying why there is none.
using ReadResult = standin::Result<std::unique_ptr<Drawing>>;

// Reads a file; messages name it as `path` is written.
ReadResult readDrawing(const std::filesystem::path& path);
// Reads bytes; messages name them `name`.
ReadResult parseDrawing(std::string bytes, std::string name);

// The drawing as DXF bytes, or the message saying what cannot be written.
standin::Result<std::string> writeDrawing(const Drawing& drawing);

// The drawing as DXF bytes, as writeDrawing gives them, in pieces in order: views of the
// document's bytes and of the edits the pieces own, all valid as long as the pieces live (they
// hold the document's bytes), so that a large drawing is sent without a copy of it.
// release() says that a part of them has been sent (releaseBytes).
struct DrawingPieces {
    std::vector<std::string_view> pieces;
    std::shared_ptr<const void> bytesOwner;  // the document's bytes and their mapping
    std::shared_ptr<const void> editsOwner;  // what the other pieces view
    std::string_view documentBytes;
    const FileMapping* mapping = nullptr;

    std::size_t size() const;
    void release(std::string_view part) const { releaseBytes(mapping, documentBytes, part); }
};
standin::Result<DrawingPieces> writeDrawingPieces(const Drawing& drawing);

// Labels appended to the database since reading (ids of others, and erased ones, are passed
// over), as a DXF file of their own: the file's HEADER and TABLES sections as they are (the
// layers' colours and the styles the labels use) and an ENTITIES section holding only their
// records, as writeDrawing writes them. For a viewer that adds what was added to the drawing it
// shows (or brought back by a redo) instead of reading the whole drawing again.
standin::Result<std::string> writeAddedLabels(const Drawing& drawing,
                                              std::span<const AcDbObjectId> ids);

// Writes the drawing to `path` whole or not at all (file_replace.h says how: only a regular
// file or a new one, through symbolic links, never over a read-only file, never leaving a
// temporary behind; with `backup`, the file replaced kept as PATH.bak). On failure the message
// is "PATH: why", and nothing was saved. Whether `path` may be the file the drawing was read
// from is the caller's decision.
standin::Result<void> saveDrawing(const Drawing& drawing, const std::filesystem::path& path,
                                  bool backup = false);

}  // namespace dxf

// An ASCII DXF file as a sequence of groups, kept byte for byte.
//
// A DXF file is a list of groups, each two lines: a group code (an integer) and a value. The
// document keeps the file's bytes in one buffer and indexes only its sections. A record is a
// group with code 0 (SECTION, an entity, a table entry, ENDSEC, EOF...) and the groups that
// follow it up to the next code 0; neither records nor groups are stored. Reading hands each
// record to a visitor as it is checked, and a record's groups are tokenized again on demand
// (`groups()`), as views into the buffer, so a large drawing costs its own size plus what the
// visitor keeps. Bytes after the EOF group (some writers leave trash there) are kept as the
// trailer, so the bytes up to the trailer and the trailer give the file unchanged.
//
// Reading checks the whole file: its groups as GroupLexer takes them (group_lexer.h: every code
// an integer of DXF's range, 0 to 1071), every value of a numeric or handle code parses (a
// reference to another object may be empty; in a DIMSTYLE entry group 5 is a name, as R12 writes
// it), sections are closed and the file ends with 0/EOF. Failures come back as a message naming the
// file and line ("plan.dxf:123: expected a group code, got 'abc'"); binary DXF and DWG files are
// recognised and refused by name. A file's bytes are mapped from the file where the system allows
// it (see checkUnchanged).
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "dxf/group_lexer.h"
#include "standin/result.h"

namespace dxf {

// A code 0 group and the groups after it, up to the next record (or the trailer).
struct Record {
    std::size_t begin = 0;  // offset of its code 0 line in the document's bytes
    std::size_t end = 0;    // offset after its last group's value line
    std::size_t line = 0;   // 1-based line number of its code 0 line
};

// A SECTION ... ENDSEC pair.
struct Section {
    std::string_view name;        // the value of the section's group 2, e.g. "ENTITIES"
    std::size_t begin = 0;        // offset of its 0/SECTION
    std::size_t endsecBegin = 0;  // offset of its 0/ENDSEC
};

// What a group's value must hold, by its code (outside DIMSTYLE entries).
enum class ValueKind { kString, kReal, kInteger, kHandle };
constexpr ValueKind valueKindOf(int code) {
    if ((code >= 10 && code <= 59) || (code >= 110 && code <= 149) ||
        (code >= 210 && code <= 239) || (code >= 460 && code <= 469) ||
        (code >= 1010 && code <= 1059)) {
        return ValueKind::kReal;
    }
    if ((code >= 60 && code <= 99) || (code >= 160 && code <= 179) ||
        (code >= 270 && code <= 299) || (code >= 370 && code <= 389) ||
        (code >= 400 && code <= 409) || (code >= 420 && code <= 429) ||
        (code >= 440 && code <= 459) || (code >= 1060 && code <= 1071)) {
        return ValueKind::kInteger;
    }
    if (code == 5 || code == 105 || (code >= 320 && code <= 369) || (code >= 390 && code <= 399) ||
        (code >= 480 && code <= 481)) {
        return ValueKind::kHandle;
    }
    return ValueKind::kString;
}

// Walks the groups of a byte range that the document has already checked.
class GroupCursor {
  public:
    GroupCursor(std::string_view bytes, std::size_t firstLine);
    // The next group, or false at the end of the range.
    bool next(Group& group);
    // Where the next group begins in the range.
    std::size_t offset() const { return lexer_.offset(); }

  private:
    GroupLexer lexer_;
};

class Document;
class FileMapping;

// What reading learnt of a record's group 5 on the way. `known` when the record has no group
// 5 (value 0) or has exactly one and it comes right after the record's type, as writers put an
// entity's handle (value: that handle); otherwise (a group 5 further on may lie inside 102
// brackets or in extended data, where it is no handle of the record's own) look at its groups.
struct RecordHandle {
    bool known = true;
    std::uint64_t value = 0;
};

// Receives each record from Document::read as soon as it has been read and checked, in file
// order, with the document so far (its bytes are all there; its sections so far). A reader
// that builds on the document this way needs no second pass.
class RecordVisitor {
  public:
    // `type` is the record's code 0 value without padding (e.g. "TEXT").
    virtual void visitRecord(const Document& document, const Record& record, std::string_view type,
                             const RecordHandle& handle) = 0;

  protected:
    ~RecordVisitor() = default;
};

// Says that `part` of a document's bytes `all`, mapped by `mapping` (null for a copy), will not be
// read again soon, as when it has been sent: where the bytes are mapped from the file, its pages
// may leave the process's memory (they come back from the file when read again). Any thread may
// call it while the bytes' owner lives; a part outside `all` is passed over.
void releaseBytes(const FileMapping* mapping, std::string_view all, std::string_view part);

class Document {
  public:
    // Reads bytes; `name` names the file in messages. On failure, the message, and `out` is
    // left empty (what `visitor` saw is then to be dropped).
    static standin::Result<void> read(std::string bytes, std::string name, Document& out,
                                      RecordVisitor* visitor = nullptr);
    // Reads the file at `path`, named in messages as it is written; as read() otherwise.
    static standin::Result<void> readFile(const std::filesystem::path& path, Document& out,
                                          RecordVisitor* visitor = nullptr);

    const std::string& name() const { return name_; }
    std::string_view bytes() const { return bytes_; }
    // Fails, naming the file, when its bytes are mapped from the file and another program has
    // written to the file since it was read: they may then no longer be the bytes that were
    // checked. Whoever writes the bytes out asks first.
    standin::Result<void> checkUnchanged() const;
    // The file the bytes are mapped from, or null when they are a copy: a writer copies
    // unchanged ranges straight from it.
    const FileMapping* mapping() const { return mapping_; }
    // What holds the bytes and the mapping: a copy of it keeps both valid after the document is
    // gone.
    const std::shared_ptr<const void>& bytesOwner() const { return owner_; }
    const std::vector<Section>& sections() const { return sections_; }
    // The section of that name, or null.
    const Section* section(std::string_view name) const;
    // Bytes after the EOF group; usually empty.
    std::string_view trailer() const;
    // The largest handle that a group 5 or 105 gives (0 when none does).
    std::uint64_t largestHandle() const { return largestHandle_; }
    // "\r\n" or "\n": the ending of the file's first line, used for lines written anew.
    std::string_view lineEnding() const { return crlf_ ? "\r\n" : "\n"; }

    // Offset of the first record (after a byte order mark).
    std::size_t groupsBegin() const { return groupsBegin_; }
    // Offset of the 0/EOF record.
    std::size_t eofBegin() const { return eofBegin_; }
    // Every record, found by walking the checked bytes again: for tools and tests.
    std::vector<Record> records() const;

    std::string_view recordBytes(const Record& record) const;
    GroupCursor groups(const Record& record) const;
    // The record's code 0 value (its type, e.g. "TEXT").
    std::string_view recordType(const Record& record) const;
    // All groups of a record at once, for code that looks groups up more than once.
    std::vector<Group> recordGroups(const Record& record) const;

  private:
    class Parser;
    static standin::Result<void> readOwned(std::shared_ptr<const void> owner,
                                           std::string_view bytes, FileMapping* mapping,
                                           std::string name, Document& out, RecordVisitor* visitor);

    std::string name_;
    std::shared_ptr<const void> owner_;  // holds the bytes; moving the document keeps them
    std::string_view bytes_;
    FileMapping* mapping_ = nullptr;  // held by owner_; null when the bytes are a copy
    std::vector<Section> sections_;
    std::size_t groupsBegin_ = 0;
    std::size_t eofBegin_ = 0;
    std::size_t groupsEnd_ = 0;  // offset where the trailer begins
    std::uint64_t largestHandle_ = 0;
    bool crlf_ = false;
};

// Numeric values of groups as the document checked them. Leading and trailing spaces are
// allowed; false when the text is no such number.
bool parseReal(std::string_view text, double& value);
bool parseInteger(std::string_view text, std::int64_t& value);
bool parseHandle(std::string_view text, std::uint64_t& value);

}  // namespace dxf

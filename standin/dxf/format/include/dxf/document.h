// An ASCII DXF file as a sequence of groups, kept byte for byte.
//
// A DXF file is a list of groups, each two lines: a group code (an integer) and a value. The
// document keeps the file's bytes in one buffer and indexes them by record: a record is a
// group with code 0 (SECTION, an entity, a table entry, ENDSEC, EOF...) and the groups that
// follow it up to the next code 0. Groups are not stored: a record's groups are tokenized again
// on demand (`groups()`), as views into the buffer, so a large drawing costs its own size plus
// a few words per record. Bytes after the EOF group (some writers leave trash there) are kept
// as the trailer, so writing the records and the trailer back gives the file unchanged.
//
// Reading checks the whole file: every code is an integer of DXF's range (0 to 1071), every
// value of a numeric or handle code parses (a reference to another object may be empty; in a
// DIMSTYLE entry group 5 is a name, as R12 writes it), sections are closed and the file ends
// with 0/EOF. Failures come back as a message naming the file and line ("plan.dxf:123:
// expected a group code, got 'abc'"); binary DXF and DWG files are recognised and refused by
// name. Files of 2 MB and more are read into huge pages when the system offers them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace dxf {

// One group: its code, its value line without the line ending (trailing spaces kept), and the
// 1-based line number of its code line. The value views the document's buffer.
struct Group {
    int code = 0;
    std::string_view value;
    std::size_t line = 0;
};

// A code 0 group and the groups after it, up to the next record (or the trailer).
struct Record {
    std::size_t begin = 0;       // offset of its code 0 line in the document's bytes
    std::size_t firstGroup = 0;  // index of the code 0 group in the file's sequence of groups
    std::size_t line() const { return 2 * firstGroup + 1; }
};

// A SECTION ... ENDSEC pair, by record index.
struct Section {
    std::string_view name;  // the value of the section's group 2, e.g. "ENTITIES"
    std::size_t sectionRecord = 0;
    std::size_t endsecRecord = 0;
};

// What a group's value must hold, by its code (outside DIMSTYLE entries).
enum class ValueKind { kString, kReal, kInteger, kHandle };
ValueKind valueKindOf(int code);

// Walks the groups of a byte range that the document has already checked.
class GroupCursor {
  public:
    GroupCursor(std::string_view bytes, std::size_t firstLine);
    // The next group, or false at the end of the range.
    bool next(Group& group);

  private:
    std::string_view bytes_;
    std::size_t pos_ = 0;
    std::size_t line_;
};

class Document;

// Receives each record from Document::read as soon as it has been read and checked, in file
// order, with the document so far and the record's groups (views into the document's bytes,
// valid during the call). A reader that builds on the document this way needs no second pass.
class RecordVisitor {
  public:
    virtual void visitRecord(const Document& document, std::size_t record,
                             std::span<const Group> groups) = 0;

  protected:
    ~RecordVisitor() = default;
};

class Document {
  public:
    // Reads bytes; `name` names the file in messages. Returns the empty string on success,
    // else the message, and leaves `out` empty (what `visitor` saw is then to be dropped).
    static std::string read(std::string bytes, std::string name, Document& out,
                            RecordVisitor* visitor = nullptr);
    // Reads the file at `path`, named in messages as it is written; as read() otherwise.
    static std::string readFile(const std::filesystem::path& path, Document& out,
                                RecordVisitor* visitor = nullptr);

    const std::string& name() const { return name_; }
    std::string_view bytes() const { return bytes_; }
    std::span<const Record> records() const { return records_; }
    std::span<const Section> sections() const { return sections_; }
    // The section of that name, or null.
    const Section* section(std::string_view name) const;
    // Bytes after the EOF group; usually empty.
    std::string_view trailer() const;
    // The largest handle that a group 5 or 105 gives (0 when none does).
    std::uint64_t largestHandle() const { return largestHandle_; }
    // "\r\n" or "\n": the ending of the file's first line, used for lines written anew.
    std::string_view lineEnding() const { return crlf_ ? "\r\n" : "\n"; }

    std::string_view recordBytes(std::size_t record) const;
    GroupCursor groups(std::size_t record) const;
    // The record's code 0 value (its type, e.g. "TEXT").
    std::string_view recordType(std::size_t record) const;
    // All groups of a record at once, for code that looks groups up more than once.
    std::vector<Group> recordGroups(std::size_t record) const;

  private:
    class Parser;
    static std::string readOwned(std::shared_ptr<const void> owner, std::string_view bytes,
                                 std::string name, Document& out, RecordVisitor* visitor);

    std::string name_;
    std::shared_ptr<const void> owner_;  // holds the bytes; moving the document keeps them
    std::string_view bytes_;
    std::vector<Record> records_;
    std::vector<Section> sections_;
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

/*
 * Reads a whole DXF text in one pass, checks it, and afterwards gives access to its records and
 * groups without copying their text. read and readFile both end in readOwned, which stores the
 * bytes and runs the parser over them; the parser lexes group by group, checks values and
 * structure, and hands a record to the visitor once its end is known. What remains is offsets into
 * the bytes, so records() and the accessors for one record lex the same text again on demand. A
 * failed read leaves an empty document.
 */
#include "dxf/document.h"

#include <algorithm>

#include "file_read.h"
#include "standin/path_text.h"
#include "standin/text.h"
#include "value_check.h"

namespace dxf {
namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view kBinarySentinel = "AutoCAD Binary DXF";
// How often a mapped file is told how far parsing has come.
constexpr std::size_t kWindow = std::size_t{4} << 20;

}  // namespace

GroupCursor::GroupCursor(std::string_view bytes, std::size_t firstLine)
    : lexer_(bytes, 0, firstLine) {}

// The end and a malformed group both give false; inside a record of a document that was read only
// the end can occur, as the parser has lexed those groups before.
bool GroupCursor::next(Group& group) { return lexer_.next(group) == GroupLexer::Outcome::kGroup; }

// Checks the groups of a document one after the other, indexes its sections and hands each
// record to the visitor. Between groups the parser knows only where it is in the file's
// structure (between sections, right after 0/SECTION where the section's name must come, or
// inside a section) and where the record being read began.
class Document::Parser {
  public:
    Parser(Document& document, RecordVisitor* visitor)
        : doc_(document),
          visitor_(visitor),
          lexer_(document.bytes_, groupsBeginOf(document.bytes_), 1) {}

    standin::Result<void> parse() {
        const std::string_view bytes = doc_.bytes_;
        if (standin::Result<void> done = checkKind(bytes); !done) return done;
        doc_.groupsBegin_ = lexer_.offset();
        for (;; ++groupIndex_) {
            const std::size_t groupBegin = lexer_.offset();
            Group group;
            if (const GroupLexer::Outcome outcome = lexer_.next(group);
                outcome != GroupLexer::Outcome::kGroup) {
                return noGroup(outcome, group);
            }
            if (standin::Result<void> done = checkValue(group); !done) return done;
            if (place_ == Place::kSectionName) {
                if (standin::Result<void> done = nameSection(group); !done) return done;
            }
            if (group.code != 0) {
                if (record_.line == 0) {
                    return fail(group.line, "expected 0/SECTION to begin the file, got group " +
                                                std::to_string(group.code));
                }
                continue;
            }
            if (standin::Result<void> done = beginRecord(group, groupBegin); !done) return done;
            // No further 0 group will close the EOF record, so it is ended here; what follows in
            // the bytes is left unread and becomes the trailer.
            if (recordType_ == "EOF") {
                doc_.eofBegin_ = groupBegin;
                doc_.groupsEnd_ = lexer_.offset();
                endRecord(doc_.groupsEnd_);
                return {};
            }
        }
    }

  private:
    enum class Place { kBetweenSections, kSectionName, kInSection };

    standin::Failure fail(std::size_t line, const std::string& what) const {
        return {doc_.name_ + ":" + std::to_string(line) + ": " + what};
    }

    // Binary DXF and DWG are refused by name, before they are taken for garbled text.
    standin::Result<void> checkKind(std::string_view bytes) const {
        if (bytes.starts_with(kBinarySentinel)) {
            return fail(1, "this is a binary DXF file; only ASCII DXF can be read");
        }
        if (bytes.starts_with("AC10") || bytes.starts_with("AC1.")) {
            return fail(1, "this is a DWG file, not a DXF file; save it as ASCII DXF first");
        }
        if (bytes.empty()) return fail(1, "the file is empty");
        return {};
    }

    // A file may begin with UTF-8's byte order mark, which is no part of its first group.
    static std::size_t groupsBeginOf(std::string_view bytes) {
        return bytes.starts_with(kUtf8Bom) ? kUtf8Bom.size() : 0;
    }

    // Why there is no next group where the file's structure wants one.
    standin::Failure noGroup(GroupLexer::Outcome outcome, const Group& group) const {
        if (outcome == GroupLexer::Outcome::kMalformed) {
            return fail(lexer_.malformed().line, lexer_.malformed().what);
        }
        if (place_ != Place::kBetweenSections) {
            return fail(group.line, "the file ends inside the section that begins on line " +
                                        std::to_string(sectionLine_) +
                                        " (no ENDSEC, no EOF): it is truncated");
        }
        return fail(group.line, "the file ends without 0/EOF: it is truncated");
    }

    // The value holds what its code says; the handles of objects raise the largest handle.
    standin::Result<void> checkValue(const Group& group) {
        // In a DIMSTYLE record group 5 is a block name (R12 writes it so), and 105 the handle.
        const ValueKind kind = group.code == 5 && recordType_ == "DIMSTYLE"
                                   ? ValueKind::kString
                                   : kindOfValue(group.code);
        if (kind == ValueKind::kString) return {};
        const bool ownHandle = kind == ValueKind::kHandle && (group.code == 5 || group.code == 105);
        std::uint64_t handle = 0;
        const auto readable = static_cast<std::size_t>(doc_.bytes_.end() - group.value.begin());
        if (ownHandle ? !readHandle(group.value, handle)
                      : !valueHolds(kind, group.code, group.value, readable)) {
            // A value stands on the line after its code, and group.line is the code's.
            return fail(group.line + 1, "group " + std::to_string(group.code) + " needs " +
                                            kindName(kind) + ", got " + quoted(group.value));
        }
        // In HEADER a group 5 is the value of a variable such as $HANDSEED, not the handle of an
        // object.
        if (ownHandle && !inHeader_) {
            doc_.largestHandle_ = std::max(doc_.largestHandle_, handle);
            if (group.code == 5) {
                // The handle counts as known only right after the code 0 group: with that at index
                // 7, a group 5 at index 8 qualifies and one at index 9 does not.
                recordHandle_.known = groupIndex_ == recordGroup_ + 1;
                recordHandle_.value = handle;
                ++handleGroups_;
            }
        }
        return {};
    }

    standin::Result<void> nameSection(const Group& group) {
        if (group.code != 2) {
            return fail(group.line,
                        "expected group 2 with the section's name after 0/SECTION, got group " +
                            std::to_string(group.code));
        }
        const std::string_view name = standin::trimBlanks(group.value);
        // The section starts at its 0/SECTION group, not at its name; its endsecBegin stays 0
        // until ENDSEC is read, so a visitor called in between finds 0 there.
        doc_.sections_.push_back({name, record_.begin, 0});
        inHeader_ = name == "HEADER";
        place_ = Place::kInSection;
        return {};
    }

    // A code 0 group: the record before it is complete, and this one must fit where it is.
    standin::Result<void> beginRecord(const Group& group, std::size_t groupBegin) {
        const std::string_view type = standin::trimBlanks(group.value);
        const bool opensOrEnds = type == "SECTION" || type == "EOF";
        if (place_ == Place::kBetweenSections && !opensOrEnds) {
            return fail(group.line, "expected 0/SECTION or 0/EOF between sections, got 0/" +
                                        std::string(type.substr(0, 40)));
        }
        if (place_ != Place::kBetweenSections && opensOrEnds) {
            return fail(group.line, "0/" + std::string(type) +
                                        " inside the section that begins on line " +
                                        std::to_string(sectionLine_) + " (missing ENDSEC)");
        }
        // The old record goes to the visitor while record_, recordType_ and recordHandle_ still
        // describe it; they are overwritten below.
        endRecord(groupBegin);
        // nextWindow_ begins at 0, so the first record reports at once. After a report at offset
        // 100 the next comes with the first record at or past 4194404, 4 MiB on.
        if (doc_.mapping_ != nullptr && groupBegin >= nextWindow_) {
            // Every record before this one has been handed over.
            doc_.mapping_->parsedUpTo(groupBegin);
            nextWindow_ = groupBegin + kWindow;
        }
        record_ = {groupBegin, groupBegin, group.line};
        recordType_ = type;
        recordGroup_ = groupIndex_;
        recordHandle_ = {};
        handleGroups_ = 0;
        if (type == "SECTION") {
            place_ = Place::kSectionName;
            sectionLine_ = group.line;
        } else if (type == "ENDSEC") {
            place_ = Place::kBetweenSections;
            inHeader_ = false;
            // sections_ cannot be empty: ENDSEC passes the checks above only inside a section, and
            // nameSection has added that one.
            doc_.sections_.back().endsecBegin = groupBegin;
        }
        return {};
    }

    void endRecord(std::size_t end) {
        // Also reached from the first code 0 group, when there is no record to end yet.
        if (visitor_ == nullptr || record_.line == 0) return;
        record_.end = end;
        RecordHandle handle = recordHandle_;
        // More than one group 5 leaves the handle unknown, even when one stood right after the
        // code 0 group.
        handle.known = handle.known && handleGroups_ <= 1;
        visitor_->visitRecord(doc_, record_, recordType_, handle);
    }

    Document& doc_;
    RecordVisitor* const visitor_;
    GroupLexer lexer_;
    std::size_t groupIndex_ = 0;
    Place place_ = Place::kBetweenSections;
    std::size_t sectionLine_ = 0;
    bool inHeader_ = false;
    Record record_;  // the record being read; line 0 before the first
    std::string_view recordType_;
    std::size_t recordGroup_ = 0;  // the index of the record's code 0 group
    RecordHandle recordHandle_;    // its group 5 so far
    std::size_t handleGroups_ = 0;
    std::size_t nextWindow_ = 0;  // where the mapping is next told how far parsing is
};

standin::Result<void> Document::read(std::string bytes, std::string name, Document& out,
                                     RecordVisitor* visitor) {
    // The string is moved to its shared place first and viewed there, because a short string keeps
    // its characters inside the object and a view of the argument would dangle.
    auto owner = std::make_shared<const std::string>(std::move(bytes));
    const std::string_view view = *owner;
    return readOwned(std::move(owner), view, nullptr, std::move(name), out, visitor);
}

standin::Result<void> Document::readFile(const std::filesystem::path& path, Document& out,
                                         RecordVisitor* visitor) {
    // Reset already here, as a file that cannot be read returns before readOwned does so.
    out = Document();
    const std::string name = standin::utf8Of(path);
    standin::Result<FileBytes> file = readRegularFile(path);
    if (!file) return standin::Failure{name + ": " + file.error()};
    return readOwned(std::move(file->owner), file->bytes, file->mapping, name, out, visitor);
}

standin::Result<void> Document::readOwned(std::shared_ptr<const void> owner, std::string_view bytes,
                                          FileMapping* mapping, std::string name, Document& out,
                                          RecordVisitor* visitor) {
    // Read in place: the visitor sees `out` itself as it grows.
    out = Document();
    // name_ and bytes_ are needed before parsing: the messages begin with the name, and the
    // parser's lexer is built on the bytes.
    out.name_ = std::move(name);
    out.owner_ = std::move(owner);
    out.bytes_ = bytes;
    out.mapping_ = mapping;
    if (standin::Result<void> parsed = Parser(out, visitor).parse(); !parsed) {
        // The visitor may have been given records by then; they refer to a document that is now
        // empty.
        out = Document();
        return parsed;
    }
    // The first line alone decides: "0\r\n" means CRLF, and text that begins with a newline does
    // not.
    const std::size_t firstNewline = bytes.find('\n');
    out.crlf_ = firstNewline != std::string_view::npos && firstNewline > 0 &&
                bytes[firstNewline - 1] == '\r';
    return {};
}

standin::Result<void> Document::checkUnchanged() const {
    // A document without a mapping passes without a check.
    if (mapping_ == nullptr || mapping_->unchanged()) return {};
    return standin::Failure{name_ +
                            " was changed by another program after it was read; read it again "
                            "before writing the drawing"};
}

void releaseBytes(const FileMapping* mapping, std::string_view all, std::string_view part) {
    // Compared as addresses: the part may be any bytes at all.
    const auto first = reinterpret_cast<std::uintptr_t>(all.data());
    const auto at = reinterpret_cast<std::uintptr_t>(part.data());
    // With all at address 1000 and 500 bytes long, a part of 50 bytes at 1100 is released as 100
    // to 150; one that is empty or reaches outside all is ignored.
    if (mapping == nullptr || part.empty() || at < first || at + part.size() > first + all.size()) {
        return;
    }
    mapping->released(at - first, at - first + part.size());
}

const Section* Document::section(std::string_view name) const {
    for (const Section& section : sections_) {
        // Names compare exactly, and the first of several sections with one name is returned. The
        // pointer is into sections_, so it lasts no longer than the document's present contents.
        if (section.name == name) return &section;
    }
    return nullptr;
}

std::string_view Document::trailer() const { return bytes_.substr(groupsEnd_); }

std::vector<Record> Document::records() const {
    std::vector<Record> records;
    // Offsets from this cursor count from groupsBegin_, which is added back below; lines count
    // from 1, as the skipped byte order mark holds no newline.
    GroupCursor cursor(bytes_.substr(groupsBegin_, groupsEnd_ - groupsBegin_), 1);
    for (Group group;;) {
        const std::size_t groupBegin = groupsBegin_ + cursor.offset();
        if (!cursor.next(group)) break;
        if (group.code != 0) continue;
        // A record ends where the next begins; the last one, EOF, keeps the groupsEnd_ it was
        // given.
        if (!records.empty()) records.back().end = groupBegin;
        records.push_back({groupBegin, groupsEnd_, group.line});
    }
    return records;
}

std::string_view Document::recordBytes(const Record& record) const {
    return bytes_.substr(record.begin, record.end - record.begin);
}

GroupCursor Document::groups(const Record& record) const {
    // The record's own line is passed on, so groups keep their line numbers in the file.
    return GroupCursor(recordBytes(record), record.line);
}

std::string_view Document::recordType(const Record& record) const {
    Group group;
    GroupCursor cursor = groups(record);
    // The first group of a record is its code 0 group, whose value is the type.
    cursor.next(group);
    return standin::trimBlanks(group.value);
}

std::vector<Group> Document::recordGroups(const Record& record) const {
    std::vector<Group> groups;
    GroupCursor cursor = this->groups(record);
    for (Group group; cursor.next(group);) groups.push_back(group);
    return groups;
}

}  // namespace dxf

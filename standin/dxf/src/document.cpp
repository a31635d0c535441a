/*
 * Checks the bytes of an ASCII DXF file in a single pass and indexes them as records and sections.
 * Document::read gives the bytes to a Reader, which stops at the first fault with a message naming
 * the line. Records keep byte offsets instead of parsed groups, so the accessors cut out a
 * record's bytes and parse them again through a GroupCursor. Those later parses lean on the
 * Reader's check and report no faults of their own.
 */
#include "dxf/document.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace dxf {
namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view kBinarySentinel = "AutoCAD Binary DXF";
constexpr int kLargestCode = 1071;

std::string_view trimSpaces(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// Takes one line from bytes at pos: the line without its ending, and pos moved past the ending.
// False at the end of the bytes.
bool takeLine(std::string_view bytes, std::size_t& pos, std::string_view& line) {
    // Bytes that end in a line feed give no extra empty line after it.
    if (pos >= bytes.size()) return false;
    const char* start = bytes.data() + pos;
    const void* newline = std::memchr(start, '\n', bytes.size() - pos);
    std::size_t length = newline ? static_cast<const char*>(newline) - start : bytes.size() - pos;
    // pos must move before the carriage return is dropped from length: for "0\r\n" the length is 2
    // and pos becomes 3, then the line shrinks to "0".
    pos += length + (newline ? 1 : 0);
    // A carriage return counts as part of the ending only before a line feed; at the very end of
    // the bytes it stays in the line.
    if (newline && length > 0 && start[length - 1] == '\r') --length;
    line = std::string_view(start, length);
    return true;
}

bool parseCode(std::string_view text, int& code) {
    text = trimSpaces(text);
    if (text.empty()) return false;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), code);
    // The number must fill the whole text, so "10x" is refused although from_chars reads 10 from
    // it.
    return error == std::errc() && end == text.data() + text.size();
}

// The text shown in a message: at most 40 bytes, control characters as '?'.
std::string quoted(std::string_view text) {
    std::string shown(text.substr(0, 40));
    for (char& c : shown) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    }
    if (text.size() > 40) shown += "...";
    return "'" + shown + "'";
}

// In a DIMSTYLE record group 5 is a block name (R12 writes it so), and 105 the handle.
ValueKind kindIn(bool dimstyle, int code) {
    return dimstyle && code == 5 ? ValueKind::kString : valueKindOf(code);
}

// Only whether the value parses matters; the number itself is thrown away.
bool valueParses(ValueKind kind, int code, std::string_view value) {
    switch (kind) {
        case ValueKind::kString:
            return true;
        case ValueKind::kReal: {
            double real;
            return parseReal(value, real);
        }
        case ValueKind::kInteger: {
            std::int64_t integer;
            return parseInteger(value, integer);
        }
        case ValueKind::kHandle: {
            // A reference may be empty (no object); an object's own handle may not.
            std::uint64_t handle;
            return parseHandle(value, handle) ||
                   (code != 5 && code != 105 && trimSpaces(value).empty());
        }
    }
    return false;
}

// The words complete the message in Reader::run, as in "group 10 needs a number, got 'abc'".
const char* kindName(ValueKind kind) {
    switch (kind) {
        case ValueKind::kReal:
            return "a number";
        case ValueKind::kInteger:
            return "an integer";
        case ValueKind::kHandle:
            return "a hexadecimal handle";
        case ValueKind::kString:
            break;
    }
    return "a text";
}

// Holds a reference to the name and a view of the bytes, so both must outlive it.
class Reader {
  public:
    Reader(const std::string& name, std::string_view bytes) : name_(name), bytes_(bytes) {}

    std::string fail(std::size_t line, const std::string& what) const {
        return name_ + ":" + std::to_string(line) + ": " + what;
    }

    // Returns an empty string on success, else the message. The outputs are filled along the way,
    // so after a failure they hold a partial index; Document::read then drops them with its local
    // document.
    std::string run(std::vector<Record>& records, std::vector<Section>& sections,
                    std::size_t& groupsEnd, std::uint64_t& largestHandle) {
        if (bytes_.starts_with(kBinarySentinel)) {
            return fail(1, "this is a binary DXF file; only ASCII DXF can be read");
        }
        if (bytes_.starts_with("AC10") || bytes_.starts_with("AC1.")) {
            return fail(1, "this is a DWG file, not a DXF file; save it as ASCII DXF first");
        }
        if (bytes_.empty()) return fail(1, "the file is empty");
        // Records begin after the byte order mark, so the first record's code line does not
        // contain it.
        std::size_t pos = bytes_.starts_with(kUtf8Bom) ? kUtf8Bom.size() : 0;
        std::size_t groupIndex = 0;
        bool inSection = false;
        bool expectSectionName = false;
        bool inDimstyle = false;
        bool inHeader = false;
        std::size_t sectionLine = 0;
        for (;; ++groupIndex) {
            const std::size_t line = 2 * groupIndex + 1;
            // Kept before takeLine moves pos, as a record begins at its code line.
            const std::size_t groupBegin = pos;
            std::string_view codeText;
            if (!takeLine(bytes_, pos, codeText)) {
                if (inSection) {
                    return fail(line, "the file ends inside the section that begins on line " +
                                          std::to_string(sectionLine) +
                                          " (no ENDSEC, no EOF): it is truncated");
                }
                return fail(line, "the file ends without 0/EOF: it is truncated");
            }
            int code;
            if (!parseCode(codeText, code)) {
                return fail(line, "expected a group code, got " + quoted(codeText));
            }
            if (code < 0 || code > kLargestCode) {
                return fail(line,
                            "group code " + std::to_string(code) + " is not a DXF group code");
            }
            std::string_view value;
            if (!takeLine(bytes_, pos, value)) {
                return fail(line + 1, "the file ends after group code " + std::to_string(code) +
                                          ", before its value: it is truncated");
            }
            // inDimstyle still tells of the record this group belongs to; it changes only further
            // down, at a 0 group.
            const ValueKind kind = kindIn(inDimstyle, code);
            if (!valueParses(kind, code, value)) {
                return fail(line + 1, "group " + std::to_string(code) + " needs " + kindName(kind) +
                                          ", got " + quoted(value));
            }
            // In the HEADER section group 5 is the value of a variable such as $HANDSEED, the next
            // free handle, not the handle of an object. In a DIMSTYLE record group 5 is a string
            // here, so only its 105 counts.
            if (kind == ValueKind::kHandle && (code == 5 || code == 105) && !inHeader) {
                std::uint64_t handle = 0;
                // This cannot fail: valueParses has just accepted the value, and for 5 and 105 it
                // allows no empty one.
                parseHandle(value, handle);
                if (handle > largestHandle) largestHandle = handle;
            }
            // The group right after 0/SECTION must be the name. Another 0 group there fails too,
            // so a section cannot open or close unnamed.
            if (expectSectionName) {
                if (code != 2) {
                    return fail(line,
                                "expected group 2 with the section's name after "
                                "0/SECTION, got group " +
                                    std::to_string(code));
                }
                // The last record is the SECTION itself, added on the previous turn. The final 0
                // holds the place of the ENDSEC record's index until that is reached.
                sections.push_back({trimSpaces(value), records.size() - 1, 0});
                inHeader = sections.back().name == "HEADER";
                expectSectionName = false;
            }
            if (code != 0) {
                if (records.empty()) {
                    return fail(line, "expected 0/SECTION to begin the file, got group " +
                                          std::to_string(code));
                }
                // The end moves with each group, so a record reaches from its 0 group up to the
                // next one.
                records.back().end = pos;
                continue;
            }
            const std::string_view type = trimSpaces(value);
            // This also refuses an ENDSEC with no section open, so sections.back() exists when
            // ENDSEC is handled below.
            if (!inSection && type != "SECTION" && type != "EOF") {
                return fail(line, "expected 0/SECTION or 0/EOF between sections, got 0/" +
                                      std::string(type.substr(0, 40)));
            }
            if (inSection && (type == "SECTION" || type == "EOF")) {
                return fail(line, "0/" + std::string(type) +
                                      " inside the section that begins on line " +
                                      std::to_string(sectionLine) + " (missing ENDSEC)");
            }
            records.push_back({groupBegin, pos, groupIndex});
            // Set anew at each 0 group, so it lasts for one record. The table that holds the
            // styles is a TABLE record, and its group 5 is still checked as a handle.
            inDimstyle = type == "DIMSTYLE";
            if (type == "SECTION") {
                inSection = true;
                expectSectionName = true;
                sectionLine = line;
            } else if (type == "ENDSEC") {
                inSection = false;
                inHeader = false;
                sections.back().endsecRecord = records.size() - 1;
            } else if (type == "EOF") {
                // Reading stops just past the value line of 0/EOF. What follows is not checked and
                // can be had from Document::trailer.
                groupsEnd = pos;
                return {};
            }
        }
    }

  private:
    const std::string& name_;
    std::string_view bytes_;
};

}  // namespace

// The ranges do not overlap, so the order of the tests does not matter. A code in none of them,
// such as 1 or 100, is a string, which accepts any value.
ValueKind valueKindOf(int code) {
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

bool parseReal(std::string_view text, double& value) {
    text = trimSpaces(text);
    // from_chars accepts no leading plus, so one is removed first.
    if (text.starts_with('+')) text.remove_prefix(1);
    if (text.empty()) return false;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars also reads "inf" and "nan", which std::isfinite turns down.
    return error == std::errc() && end == text.data() + text.size() && std::isfinite(value);
}

bool parseInteger(std::string_view text, std::int64_t& value) {
    text = trimSpaces(text);
    if (text.starts_with('+')) text.remove_prefix(1);
    if (text.empty()) return false;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

bool parseHandle(std::string_view text, std::uint64_t& value) {
    text = trimSpaces(text);
    if (text.empty()) return false;
    // Base 16 takes digits of either case but no 0x prefix, and a number over 64 bits is an error.
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    return error == std::errc() && end == text.data() + text.size();
}

// firstLine lets a cursor over part of a file count lines as the whole file does.
GroupCursor::GroupCursor(std::string_view bytes, std::size_t firstLine)
    : bytes_(bytes), line_(firstLine) {}

bool GroupCursor::next(Group& group) {
    std::string_view codeText;
    std::string_view value;
    // Both lines are needed: a code line without a value line ends the walk like the end of the
    // bytes.
    if (!takeLine(bytes_, pos_, codeText) || !takeLine(bytes_, pos_, value)) return false;
    // For bytes given from the very start of a file; a record's bytes begin after the mark.
    if (codeText.starts_with(kUtf8Bom)) codeText.remove_prefix(kUtf8Bom.size());
    int code = 0;
    // The result is not looked at: text that does not start with a number leaves the code at 0. A
    // Document's records have passed the Reader's check of their codes.
    parseCode(codeText, code);
    group = {code, value, line_};
    line_ += 2;
    return true;
}

// The result is built in a local document and moved to out only on success, so after an error out
// is an empty Document. An empty string means success.
std::string Document::read(std::string bytes, std::string name, Document& out) {
    out = Document();
    Document document;
    document.name_ = std::move(name);
    document.bytes_ = std::move(bytes);
    // Taken only after the bytes have moved into the document, as a view of the parameter could be
    // left dangling by the move.
    const std::string_view view = document.bytes_;
    std::string error = Reader(document.name_, view)
                            .run(document.records_, document.sections_, document.groupsEnd_,
                                 document.largestHandle_);
    if (!error.empty()) return error;
    const std::size_t firstNewline = view.find('\n');
    // The first line alone decides for the file. The test against 0 keeps the index from wrapping
    // when the file begins with a line feed.
    document.crlf_ = firstNewline != std::string_view::npos && firstNewline > 0 &&
                     view[firstNewline - 1] == '\r';
    out = std::move(document);
    return {};
}

// Searches in file order, so of two sections with one name the first is found; null if there is
// none. The pointer is into sections_ and lasts as long as that is unchanged.
const Section* Document::section(std::string_view name) const {
    for (const Section& section : sections_) {
        if (section.name == name) return &section;
    }
    return nullptr;
}

std::string_view Document::trailer() const { return std::string_view(bytes_).substr(groupsEnd_); }

// The index is not checked and must be below the number of records. The view is of bytes_, so it
// must not outlive the document.
std::string_view Document::recordBytes(std::size_t record) const {
    const Record& r = records_[record];
    return std::string_view(bytes_).substr(r.begin, r.end - r.begin);
}

GroupCursor Document::groups(std::size_t record) const {
    return GroupCursor(recordBytes(record), records_[record].line());
}

std::string_view Document::recordType(std::size_t record) const {
    Group group;
    GroupCursor cursor = groups(record);
    // The first group of a record is its 0 group, whose value is the type.
    cursor.next(group);
    return trimSpaces(group.value);
}

// The groups are collected in a new vector, in file order with the 0 group first.
std::vector<Group> Document::recordGroups(std::size_t record) const {
    std::vector<Group> groups;
    GroupCursor cursor = this->groups(record);
    for (Group group; cursor.next(group);) groups.push_back(group);
    return groups;
}

}  // namespace dxf

#include "dxf/document.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>

#include "dxf/file_replace.h"
#include "standin/text.h"
#include "standin/unique_fd.h"

namespace dxf {
namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view kBinarySentinel = "AutoCAD Binary DXF";
constexpr int kLargestCode = 1071;

// Takes one line from bytes at pos: the line without its ending, and pos moved past the ending.
// False at the end of the bytes.
bool takeLine(std::string_view bytes, std::size_t& pos, std::string_view& line) {
    if (pos >= bytes.size()) return false;
    const char* start = bytes.data() + pos;
    const void* newline = std::memchr(start, '\n', bytes.size() - pos);
    std::size_t length = newline ? static_cast<const char*>(newline) - start : bytes.size() - pos;
    pos += length + (newline ? 1 : 0);
    if (newline && length > 0 && start[length - 1] == '\r') --length;
    line = std::string_view(start, length);
    return true;
}

bool parseCode(std::string_view text, int& code) {
    text = standin::trimBlanks(text);
    if (text.empty()) return false;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), code);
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
                   (code != 5 && code != 105 && standin::trimBlanks(value).empty());
        }
    }
    return false;
}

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

}  // namespace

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
    return standin::parseFiniteReal(standin::trimBlanks(text), value);
}

bool parseInteger(std::string_view text, std::int64_t& value) {
    text = standin::trimBlanks(text);
    if (text.starts_with('+')) text.remove_prefix(1);
    if (text.empty()) return false;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

bool parseHandle(std::string_view text, std::uint64_t& value) {
    text = standin::trimBlanks(text);
    if (text.empty()) return false;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    return error == std::errc() && end == text.data() + text.size();
}

GroupCursor::GroupCursor(std::string_view bytes, std::size_t firstLine)
    : bytes_(bytes), line_(firstLine) {}

bool GroupCursor::next(Group& group) {
    std::string_view codeText;
    std::string_view value;
    if (!takeLine(bytes_, pos_, codeText) || !takeLine(bytes_, pos_, value)) return false;
    if (codeText.starts_with(kUtf8Bom)) codeText.remove_prefix(kUtf8Bom.size());
    int code = 0;
    parseCode(codeText, code);
    group = {code, value, line_};
    line_ += 2;
    return true;
}

// Checks the groups of a document one after the other and indexes its records and sections.
// Between groups the parser knows only where it is in the file's structure: between sections,
// right after 0/SECTION (where the section's name must come), or inside a section.
class Document::Parser {
  public:
    Parser(Document& document, RecordVisitor* visitor) : doc_(document), visitor_(visitor) {}

    std::string parse() {
        const std::string_view bytes = doc_.bytes_;
        if (std::string error = checkKind(bytes); !error.empty()) return error;
        pos_ = bytes.starts_with(kUtf8Bom) ? kUtf8Bom.size() : 0;
        for (;; ++groupIndex_) {
            const std::size_t groupBegin = pos_;
            Group group;
            if (std::string error = takeGroup(group); !error.empty()) return error;
            if (std::string error = checkValue(group); !error.empty()) return error;
            if (place_ == Place::kSectionName) {
                if (std::string error = nameSection(group); !error.empty()) return error;
            }
            if (group.code != 0) {
                if (doc_.records_.empty()) {
                    return fail(group.line, "expected 0/SECTION to begin the file, got group " +
                                                std::to_string(group.code));
                }
                if (visitor_) current_.push_back(group);
                continue;
            }
            if (std::string error = beginRecord(group, groupBegin); !error.empty()) return error;
            if (recordType_ == "EOF") {
                doc_.groupsEnd_ = pos_;
                visitCurrent();
                return {};
            }
        }
    }

  private:
    enum class Place { kBetweenSections, kSectionName, kInSection };

    std::string fail(std::size_t line, const std::string& what) const {
        return doc_.name_ + ":" + std::to_string(line) + ": " + what;
    }

    // Binary DXF and DWG are refused by name, before they are taken for garbled text.
    std::string checkKind(std::string_view bytes) const {
        if (bytes.starts_with(kBinarySentinel)) {
            return fail(1, "this is a binary DXF file; only ASCII DXF can be read");
        }
        if (bytes.starts_with("AC10") || bytes.starts_with("AC1.")) {
            return fail(1, "this is a DWG file, not a DXF file; save it as ASCII DXF first");
        }
        if (bytes.empty()) return fail(1, "the file is empty");
        return {};
    }

    // The next group's two lines, its code an integer of DXF's range.
    std::string takeGroup(Group& group) {
        const std::string_view bytes = doc_.bytes_;
        group.line = 2 * groupIndex_ + 1;
        std::string_view codeText;
        if (!takeLine(bytes, pos_, codeText)) {
            if (place_ != Place::kBetweenSections) {
                return fail(group.line, "the file ends inside the section that begins on line " +
                                            std::to_string(sectionLine_) +
                                            " (no ENDSEC, no EOF): it is truncated");
            }
            return fail(group.line, "the file ends without 0/EOF: it is truncated");
        }
        if (!parseCode(codeText, group.code)) {
            return fail(group.line, "expected a group code, got " + quoted(codeText));
        }
        if (group.code < 0 || group.code > kLargestCode) {
            return fail(group.line,
                        "group code " + std::to_string(group.code) + " is not a DXF group code");
        }
        if (!takeLine(bytes, pos_, group.value)) {
            return fail(group.line + 1, "the file ends after group code " +
                                            std::to_string(group.code) +
                                            ", before its value: it is truncated");
        }
        return {};
    }

    // The value holds what its code says; the handles of objects raise the largest handle.
    std::string checkValue(const Group& group) {
        // In a DIMSTYLE record group 5 is a block name (R12 writes it so), and 105 the handle.
        const ValueKind kind = recordType_ == "DIMSTYLE" && group.code == 5
                                   ? ValueKind::kString
                                   : valueKindOf(group.code);
        if (!valueParses(kind, group.code, group.value)) {
            return fail(group.line + 1, "group " + std::to_string(group.code) + " needs " +
                                            kindName(kind) + ", got " + quoted(group.value));
        }
        if (kind == ValueKind::kHandle && (group.code == 5 || group.code == 105) &&
            sectionName_ != "HEADER") {
            std::uint64_t handle = 0;
            parseHandle(group.value, handle);
            doc_.largestHandle_ = std::max(doc_.largestHandle_, handle);
        }
        return {};
    }

    std::string nameSection(const Group& group) {
        if (group.code != 2) {
            return fail(group.line,
                        "expected group 2 with the section's name after 0/SECTION, got group " +
                            std::to_string(group.code));
        }
        sectionName_ = standin::trimBlanks(group.value);
        doc_.sections_.push_back({sectionName_, doc_.records_.size() - 1, 0});
        place_ = Place::kInSection;
        return {};
    }

    // A code 0 group: the record before it is complete, and this one must fit where it is.
    std::string beginRecord(const Group& group, std::size_t groupBegin) {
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
        visitCurrent();
        if (visitor_) current_.push_back(group);
        doc_.records_.push_back({groupBegin, groupIndex_});
        recordType_ = type;
        if (type == "SECTION") {
            place_ = Place::kSectionName;
            sectionLine_ = group.line;
        } else if (type == "ENDSEC") {
            place_ = Place::kBetweenSections;
            sectionName_ = {};
            doc_.sections_.back().endsecRecord = doc_.records_.size() - 1;
        }
        return {};
    }

    void visitCurrent() {
        if (visitor_ && !current_.empty()) {
            visitor_->visitRecord(doc_, doc_.records_.size() - 1, current_);
        }
        current_.clear();
    }

    Document& doc_;
    RecordVisitor* const visitor_;
    std::size_t pos_ = 0;
    std::size_t groupIndex_ = 0;
    Place place_ = Place::kBetweenSections;
    std::size_t sectionLine_ = 0;
    std::string_view sectionName_;
    std::string_view recordType_;
    std::vector<Group> current_;  // the groups of the record being read, for the visitor
};

std::string Document::read(std::string bytes, std::string name, Document& out,
                           RecordVisitor* visitor) {
    auto owner = std::make_shared<const std::string>(std::move(bytes));
    const std::string_view view = *owner;
    return readOwned(std::move(owner), view, std::move(name), out, visitor);
}

std::string Document::readFile(const std::filesystem::path& path, Document& out,
                               RecordVisitor* visitor) {
    out = Document();
    const std::string name = path.string();
    // Non-blocking, so that a FIFO is refused below instead of waiting for a writer.
    const standin::UniqueFd fd(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!fd) return name + ": cannot open the file: " + std::strerror(errno);
    struct stat status;
    if (fstat(fd.get(), &status) != 0) {
        return name + ": cannot read the file: " + std::strerror(errno);
    }
    if (!S_ISREG(status.st_mode)) {
        return name + ": cannot read the file: " + notARegularFile(status.st_mode);
    }
    const auto size = static_cast<std::size_t>(status.st_size);
    // A large drawing goes into huge pages: a few hundred page faults instead of tens of
    // thousands.
    constexpr std::size_t kHugePage = std::size_t{2} << 20;
    char* buffer = nullptr;
    if (size >= kHugePage) {
        const std::size_t rounded = (size + kHugePage - 1) / kHugePage * kHugePage;
        buffer = static_cast<char*>(std::aligned_alloc(kHugePage, rounded));
        if (buffer) madvise(buffer, rounded, MADV_HUGEPAGE);
    } else {
        buffer = static_cast<char*>(std::malloc(size + 1));
    }
    if (buffer == nullptr) {
        return name + ": cannot read the file: it does not fit in memory";
    }
    std::shared_ptr<const void> owner(buffer, std::free);
    std::size_t filled = 0;
    while (filled < size) {
        const ssize_t got = ::read(fd.get(), buffer + filled, size - filled);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return name + ": cannot read the file: " + std::strerror(errno);
        if (got == 0) break;  // the file shrank while being read: take what is there
        filled += static_cast<std::size_t>(got);
    }
    return readOwned(std::move(owner), std::string_view(buffer, filled), name, out, visitor);
}

std::string Document::readOwned(std::shared_ptr<const void> owner, std::string_view bytes,
                                std::string name, Document& out, RecordVisitor* visitor) {
    out = Document();
    Document document;
    document.name_ = std::move(name);
    document.owner_ = std::move(owner);
    document.bytes_ = bytes;
    std::string error = Parser(document, visitor).parse();
    if (!error.empty()) return error;
    const std::size_t firstNewline = bytes.find('\n');
    document.crlf_ = firstNewline != std::string_view::npos && firstNewline > 0 &&
                     bytes[firstNewline - 1] == '\r';
    out = std::move(document);
    return {};
}

const Section* Document::section(std::string_view name) const {
    for (const Section& section : sections_) {
        if (section.name == name) return &section;
    }
    return nullptr;
}

std::string_view Document::trailer() const { return bytes_.substr(groupsEnd_); }

std::string_view Document::recordBytes(std::size_t record) const {
    const Record& r = records_[record];
    const std::size_t end = record + 1 < records_.size() ? records_[record + 1].begin : groupsEnd_;
    return bytes_.substr(r.begin, end - r.begin);
}

GroupCursor Document::groups(std::size_t record) const {
    return GroupCursor(recordBytes(record), records_[record].line());
}

std::string_view Document::recordType(std::size_t record) const {
    Group group;
    GroupCursor cursor = groups(record);
    cursor.next(group);
    return standin::trimBlanks(group.value);
}

std::vector<Group> Document::recordGroups(std::size_t record) const {
    std::vector<Group> groups;
    GroupCursor cursor = this->groups(record);
    for (Group group; cursor.next(group);) groups.push_back(group);
    return groups;
}

}  // namespace dxf

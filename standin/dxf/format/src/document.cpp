#include "dxf/document.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstring>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "file_read.h"
#include "standin/path_text.h"
#include "standin/text.h"

namespace dxf {
namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view kBinarySentinel = "AutoCAD Binary DXF";
constexpr int kLargestCode = 1071;
// How often a mapped file is told how far parsing has come.
constexpr std::size_t kWindow = std::size_t{4} << 20;

// The first '\n' from p on, or null. DXF lines are short (a group code, a coordinate), so a
// word at a time in place beats a call to memchr, which pays its set-up for every line.
const char* findNewline(const char* p, const char* end) {
    if constexpr (std::endian::native == std::endian::little) {
        constexpr std::uint64_t kOnes = 0x0101010101010101;
        constexpr std::uint64_t kHighs = 0x8080808080808080;
        while (end - p >= 8) {
            std::uint64_t word;
            std::memcpy(&word, p, 8);
            // Bytes equal to '\n' become zero; the lowest byte flagged is the first zero (the
            // borrow can flag bytes only above it).
            const std::uint64_t x = word ^ (kOnes * '\n');
            const std::uint64_t zeros = (x - kOnes) & ~x & kHighs;
            if (zeros != 0) return p + std::countr_zero(zeros) / 8;
            p += 8;
        }
    }
    return static_cast<const char*>(std::memchr(p, '\n', end - p));
}

// Takes one line from bytes at pos: the line without its ending, and pos moved past the ending.
// False at the end of the bytes.
bool takeLine(std::string_view bytes, std::size_t& pos, std::string_view& line) {
    if (pos >= bytes.size()) return false;
    const char* start = bytes.data() + pos;
    const char* newline = findNewline(start, bytes.data() + bytes.size());
    std::size_t length = newline ? newline - start : bytes.size() - pos;
    pos += length + (newline ? 1 : 0);
    if (newline && length > 0 && start[length - 1] == '\r') --length;
    line = std::string_view(start, length);
    return true;
}

// The '\n's of the bytes, found 64 bytes at a time: a block's ten or so lines cost a few vector
// compares together instead of a search each. Asked for positions that only move forward.
class NewlineMap {
  public:
    static constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();

    explicit NewlineMap(std::string_view bytes) : bytes_(bytes), bits_(bitsAt(0)) {}

    // The offset of the first '\n' at or after `from`, or kNone.
    std::size_t next(std::size_t from) {
        for (;;) {
            if (from - begin_ < kBlock) {
                const std::uint64_t bits = bits_ >> (from - begin_);
                if (bits != 0) return from + static_cast<std::size_t>(std::countr_zero(bits));
                from = begin_ + kBlock;
            }
            if (from >= bytes_.size()) return kNone;
            begin_ = from;
            bits_ = bitsAt(from);
        }
    }

  private:
    static constexpr std::size_t kBlock = 64;

    // Bit i: whether the byte at `from` + i is a '\n' (none past the end).
    std::uint64_t bitsAt(std::size_t from) const {
        const char* p = bytes_.data() + from;
        std::uint64_t bits = 0;
        if (bytes_.size() - from < kBlock) {
            for (std::size_t i = 0; i < bytes_.size() - from; ++i) {
                bits |= static_cast<std::uint64_t>(p[i] == '\n') << i;
            }
            return bits;
        }
        // The file streams through once, from the system's cache: asking for the bytes a
        // little ahead hides part of the wait for memory.
        __builtin_prefetch(p + 1024);
#if defined(__SSE2__)
        const __m128i newline = _mm_set1_epi8('\n');
        for (std::size_t i = 0; i < kBlock; i += 16) {
            const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
            const auto found =
                static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, newline)));
            bits |= static_cast<std::uint64_t>(found) << i;
        }
#else
        for (std::size_t i = 0; i < kBlock; ++i) {
            bits |= static_cast<std::uint64_t>(p[i] == '\n') << i;
        }
#endif
        return bits;
    }

    std::string_view bytes_;
    std::size_t begin_ = 0;  // where the block of bits_ begins
    std::uint64_t bits_;
};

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

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Quick checks for the common forms of values. True: the careful parse would accept the value;
// false: look closer.

// A decimal of at most 16 characters without exponent, such as -12.5, judged from a vector of
// its bytes; `text` must have 16 bytes readable from its start. True only where plainReal is.
bool shortPlainReal(std::string_view text) {
#if defined(__SSE2__)
    if (text.size() > 16) return false;
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data()));
    const auto digits = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_and_si128(_mm_cmpgt_epi8(chunk, _mm_set1_epi8('0' - 1)),
                                        _mm_cmplt_epi8(chunk, _mm_set1_epi8('9' + 1)))));
    const auto points =
        static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, _mm_set1_epi8('.'))));
    const auto minus =
        static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, _mm_set1_epi8('-'))));
    const unsigned within = (1u << text.size()) - 1;
    // Digits with at most one point and a sign in front, and at least one digit.
    return ((digits | points | (minus & 1u)) & within) == within &&
           (points & within & ((points & within) - 1)) == 0 && (digits & within) != 0;
#else
    static_cast<void>(text);
    return false;
#endif
}

// A plain decimal such as -12.5 or 1.0E-3, too short to overflow or underflow.
bool plainReal(std::string_view text) {
    const char* p = text.data();
    const char* const end = p + text.size();
    if (p != end && *p == '-') ++p;
    const char* const integerBegin = p;
    while (p != end && isDigit(*p)) ++p;
    const std::ptrdiff_t integerDigits = p - integerBegin;
    std::ptrdiff_t fractionDigits = 0;
    if (p != end && *p == '.') {
        const char* const fractionBegin = ++p;
        while (p != end && isDigit(*p)) ++p;
        fractionDigits = p - fractionBegin;
    }
    if (integerDigits + fractionDigits == 0 || integerDigits > 200 || fractionDigits > 200) {
        return false;
    }
    if (p != end && (*p == 'e' || *p == 'E')) {
        ++p;
        if (p != end && (*p == '-' || *p == '+')) ++p;
        const char* const exponentBegin = p;
        while (p != end && isDigit(*p)) ++p;
        if (p == exponentBegin || p - exponentBegin > 2) return false;
    }
    return p == end;
}

// Leading spaces (DXF right-aligns integers), a sign, at most 18 digits.
bool plainInteger(std::string_view text) {
    const char* p = text.data();
    const char* const end = p + text.size();
    while (p != end && *p == ' ') ++p;
    if (p != end && *p == '-') ++p;
    const char* const digits = p;
    while (p != end && isDigit(*p)) ++p;
    return p == end && p != digits && p - digits <= 18;
}

// One to sixteen hexadecimal digits, and their value.
bool plainHandle(std::string_view text, std::uint64_t& value) {
    if (text.empty() || text.size() > 16) return false;
    value = 0;
    for (char c : text) {
        const char lower = static_cast<char>(c | 0x20);
        if (isDigit(c)) {
            value = value << 4 | static_cast<std::uint64_t>(c - '0');
        } else if (lower >= 'a' && lower <= 'f') {
            value = value << 4 | static_cast<std::uint64_t>(lower - 'a' + 10);
        } else {
            return false;
        }
    }
    return true;
}

bool plainValue(ValueKind kind, std::string_view value) {
    switch (kind) {
        case ValueKind::kString:
            return true;
        case ValueKind::kReal:
            return plainReal(value);
        case ValueKind::kInteger:
            return plainInteger(value);
        case ValueKind::kHandle: {
            std::uint64_t handle;
            return plainHandle(value, handle);
        }
    }
    return false;
}

// A code line in its common form: up to four digits after padding spaces. Moves `p` past
// the line's ending; false (and `p` unspecified) for any other form.
bool plainCode(const char*& p, const char* end, int& code) {
    // Most files pad every code to three characters and end lines with LF ("  0", " 10",
    // "330"): such a line is taken whole, without a branch for each of its characters to
    // mispredict.
    if (end - p >= 4 && p[3] == '\n' && isDigit(p[2])) {
        const bool digit0 = isDigit(p[0]);
        const bool digit1 = isDigit(p[1]);
        if (digit0 ? digit1 : p[0] == ' ' && (digit1 || p[1] == ' ')) {
            code =
                (digit0 ? (p[0] - '0') * 100 : 0) + (digit1 ? (p[1] - '0') * 10 : 0) + (p[2] - '0');
            p += 4;
            return true;
        }
    }
    while (p != end && *p == ' ') ++p;
    const char* const digits = p;
    code = 0;
    while (p != end && isDigit(*p) && p - digits < 4) code = code * 10 + (*p++ - '0');
    if (p == digits) return false;
    if (p != end && *p == '\r') ++p;
    if (p == end || *p != '\n') return false;
    ++p;
    return true;
}

const auto kKinds = [] {
    std::array<ValueKind, kLargestCode + 1> kinds{};
    for (int code = 0; code <= kLargestCode; ++code) kinds[code] = valueKindOf(code);
    return kinds;
}();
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
    const char* p = bytes_.data() + pos_;
    const char* const end = bytes_.data() + bytes_.size();
    int code = 0;
    std::string_view value;
    if (plainCode(p, end, code)) {
        pos_ = p - bytes_.data();
        if (!takeLine(bytes_, pos_, value)) return false;
    } else {
        std::string_view codeText;
        if (!takeLine(bytes_, pos_, codeText) || !takeLine(bytes_, pos_, value)) return false;
        if (codeText.starts_with(kUtf8Bom)) codeText.remove_prefix(kUtf8Bom.size());
        parseCode(codeText, code);
    }
    group = {code, value, line_};
    line_ += 2;
    return true;
}

// Checks the groups of a document one after the other, indexes its sections and hands each
// record to the visitor. Between groups the parser knows only where it is in the file's
// structure (between sections, right after 0/SECTION where the section's name must come, or
// inside a section) and where the record being read began.
class Document::Parser {
  public:
    Parser(Document& document, RecordVisitor* visitor)
        : doc_(document), visitor_(visitor), newlines_(document.bytes_) {}

    standin::Result<void> parse() {
        const std::string_view bytes = doc_.bytes_;
        if (standin::Result<void> done = checkKind(bytes); !done) return done;
        pos_ = doc_.groupsBegin_ = bytes.starts_with(kUtf8Bom) ? kUtf8Bom.size() : 0;
        for (;; ++groupIndex_) {
            const std::size_t groupBegin = pos_;
            Group group;
            if (!takePlainGroup(group)) {
                if (standin::Result<void> done = takeGroup(group); !done) return done;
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
            if (recordType_ == "EOF") {
                doc_.eofBegin_ = groupBegin;
                doc_.groupsEnd_ = pos_;
                endRecord(pos_);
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

    // The next group when its code line has the common form and its value line ends with a
    // line ending; nearly every group does. False leaves the position as it was.
    bool takePlainGroup(Group& group) {
        const std::string_view bytes = doc_.bytes_;
        const char* p = bytes.data() + pos_;
        const char* const end = bytes.data() + bytes.size();
        int code = 0;
        if (!plainCode(p, end, code) || code > kLargestCode) return false;
        const std::size_t valueBegin = p - bytes.data();
        const std::size_t newline = newlines_.next(valueBegin);
        if (newline == NewlineMap::kNone) return false;
        std::size_t length = newline - valueBegin;
        if (length > 0 && p[length - 1] == '\r') --length;
        group = {code, std::string_view(p, length), 2 * groupIndex_ + 1};
        pos_ = newline + 1;
        return true;
    }

    // The next group's two lines, its code an integer of DXF's range, or what is wrong.
    standin::Result<void> takeGroup(Group& group) {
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
    standin::Result<void> checkValue(const Group& group) {
        // In a DIMSTYLE record group 5 is a block name (R12 writes it so), and 105 the handle.
        const ValueKind kind =
            group.code == 5 && recordType_ == "DIMSTYLE" ? ValueKind::kString : kKinds[group.code];
        if (kind == ValueKind::kString) return {};
        if (kind == ValueKind::kReal) {
            const bool readable = doc_.bytes_.end() - group.value.begin() >= 16;
            if ((readable && shortPlainReal(group.value)) || plainReal(group.value)) return {};
        }
        std::uint64_t handle = 0;
        const bool plainHandleValue =
            kind == ValueKind::kHandle && plainHandle(group.value, handle);
        if (!plainHandleValue && !plainValue(kind, group.value) &&
            !valueParses(kind, group.code, group.value)) {
            return fail(group.line + 1, "group " + std::to_string(group.code) + " needs " +
                                            kindName(kind) + ", got " + quoted(group.value));
        }
        if (kind == ValueKind::kHandle && (group.code == 5 || group.code == 105) && !inHeader_) {
            if (!plainHandleValue) parseHandle(group.value, handle);
            doc_.largestHandle_ = std::max(doc_.largestHandle_, handle);
            if (group.code == 5) {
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
        endRecord(groupBegin);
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
            doc_.sections_.back().endsecBegin = groupBegin;
        }
        return {};
    }

    void endRecord(std::size_t end) {
        if (visitor_ == nullptr || record_.line == 0) return;
        record_.end = end;
        RecordHandle handle = recordHandle_;
        handle.known = handle.known && handleGroups_ <= 1;
        visitor_->visitRecord(doc_, record_, recordType_, handle);
    }

    Document& doc_;
    RecordVisitor* const visitor_;
    NewlineMap newlines_;
    std::size_t pos_ = 0;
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
    auto owner = std::make_shared<const std::string>(std::move(bytes));
    const std::string_view view = *owner;
    return readOwned(std::move(owner), view, nullptr, std::move(name), out, visitor);
}

standin::Result<void> Document::readFile(const std::filesystem::path& path, Document& out,
                                         RecordVisitor* visitor) {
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
    out.name_ = std::move(name);
    out.owner_ = std::move(owner);
    out.bytes_ = bytes;
    out.mapping_ = mapping;
    if (standin::Result<void> parsed = Parser(out, visitor).parse(); !parsed) {
        out = Document();
        return parsed;
    }
    const std::size_t firstNewline = bytes.find('\n');
    out.crlf_ = firstNewline != std::string_view::npos && firstNewline > 0 &&
                bytes[firstNewline - 1] == '\r';
    return {};
}

standin::Result<void> Document::checkUnchanged() const {
    if (mapping_ == nullptr || mapping_->unchanged()) return {};
    return standin::Failure{name_ +
                            " was changed by another program after it was read; read it again "
                            "before writing the drawing"};
}

const Section* Document::section(std::string_view name) const {
    for (const Section& section : sections_) {
        if (section.name == name) return &section;
    }
    return nullptr;
}

std::string_view Document::trailer() const { return bytes_.substr(groupsEnd_); }

std::vector<Record> Document::records() const {
    std::vector<Record> records;
    GroupCursor cursor(bytes_.substr(groupsBegin_, groupsEnd_ - groupsBegin_), 1);
    for (Group group;;) {
        const std::size_t groupBegin = groupsBegin_ + cursor.offset();
        if (!cursor.next(group)) break;
        if (group.code != 0) continue;
        if (!records.empty()) records.back().end = groupBegin;
        records.push_back({groupBegin, groupsEnd_, group.line});
    }
    return records;
}

std::string_view Document::recordBytes(const Record& record) const {
    return bytes_.substr(record.begin, record.end - record.begin);
}

GroupCursor Document::groups(const Record& record) const {
    return GroupCursor(recordBytes(record), record.line);
}

std::string_view Document::recordType(const Record& record) const {
    Group group;
    GroupCursor cursor = groups(record);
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

/*
 * Pins down how ASCII DXF bytes are split into records of code and value pairs, and which message
 * a malformed input gets. The table tests read bytes held in memory under the name plan.dxf, then
 * compare the text that dump makes of the records, or the text from readError, with literals, so
 * line numbers and wording are part of what is checked. An empty error() stands for success.
 * Numbers are also tested directly through parseReal, and the last test reads sample drawings from
 * disk to show that the records cover the bytes without a gap.
 */
#include "dxf/document.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "sample_drawings.h"

namespace dxf {
namespace {

// The records of a document, one per line: "<line> <type>: code=value|code=value...".
std::string dump(const Document& document) {
    std::string out;
    for (const Record& record : document.records()) {
        out += std::to_string(record.line) + " ";
        GroupCursor cursor = document.groups(record);
        // The bar goes before each group but the first. The flag is cleared in the loop's step,
        // after the body, so the first group is printed without a leading bar.
        bool first = true;
        for (Group group; cursor.next(group); first = false) {
            if (!first) out += "|";
            out += std::to_string(group.code) + "=" + std::string(group.value);
        }
        out += "\n";
    }
    return out;
}

// Reads into a throwaway document and keeps just the message. Input that reads without error gives
// an empty string, which matches no row of the error table, so a bad input that is accepted fails
// its row.
std::string readError(const std::string& bytes) {
    Document document;
    return Document::read(bytes, "plan.dxf", document).error();
}

TEST(DocumentTest, KeepsEveryByteAndIndexesRecords) {
    const std::string bytes =
        "  0\r\nSECTION\r\n  2\r\nENTITIES\r\n  0\r\nTEXT\r\n  8\r\nlayer \r\n 10\r\n1.5\r\n"
        "  1\r\nK1+200\r\n  0\r\nENDSEC\r\n  0\r\nEOF\r\nafter\n";
    Document document;
    ASSERT_EQ("", Document::read(bytes, "plan.dxf", document).error());
    EXPECT_EQ(
        "1 0=SECTION|2=ENTITIES\n"
        "5 0=TEXT|8=layer |10=1.5|1=K1+200\n"
        "13 0=ENDSEC\n"
        "15 0=EOF\n",
        dump(document));
    // The ending is CRLF although the text after EOF ends in a bare LF.
    EXPECT_EQ("\r\n", document.lineEnding());
    EXPECT_EQ("after\n", document.trailer());
    EXPECT_EQ(bytes, document.bytes());
    ASSERT_EQ(1u, document.sections().size());
    EXPECT_EQ("ENTITIES", document.sections()[0].name);
    // Both section offsets point at the start of a group code line, padding included: begin at
    // that of 0/SECTION, endsecBegin at that of 0/ENDSEC.
    EXPECT_EQ(0u, document.section("ENTITIES")->begin);
    EXPECT_EQ(bytes.find("  0\r\nENDSEC"), document.section("ENTITIES")->endsecBegin);
    EXPECT_EQ(bytes.find("  0\r\nEOF"), document.eofBegin());
    EXPECT_EQ("TEXT", document.recordType(document.records()[1]));
}

TEST(DocumentTest, AcceptsUnusualButValidForms) {
    const struct {
        const char* bytes;
        const char* dump;
    } cases[] = {
        // No line ending after EOF, LF endings, codes without padding.
        {"0\nSECTION\n2\nHEADER\n0\nENDSEC\n0\nEOF", "1 0=SECTION|2=HEADER\n5 0=ENDSEC\n7 0=EOF\n"},
        // A byte order mark, padded integers, a leading plus sign, an empty string value.
        {"\xEF\xBB\xBF  0\nSECTION\n  2\nX\n 70\n     0\n 40\n+2.5\n  1\n\n  0\nENDSEC\n  0\nEOF\n",
         "1 0=SECTION|2=X|70=     0|40=+2.5|1=\n11 0=ENDSEC\n13 0=EOF\n"},
        // An empty drawing.
        {"  0\nEOF\n", "1 0=EOF\n"},
        // Numbers at the edges of their common forms.
        {"0\nSECTION\n2\nX\n10\n1E+99\n20\n.5\n30\n-5.\n70\n-3\n5\nFFFFFFFFFFFFFFFF\n0\nENDSEC\n"
         "0\nEOF\n",
         "1 0=SECTION|2=X|10=1E+99|20=.5|30=-5.|70=-3|5=FFFFFFFFFFFFFFFF\n15 0=ENDSEC\n"
         "17 0=EOF\n"},
        {"0\nSECTION\n2\nX\n10\n-1234567890.1234\n20\n12345678901234567\n30\n7\n0\nENDSEC\n"
         "0\nEOF\n",
         "1 0=SECTION|2=X|10=-1234567890.1234|20=12345678901234567|30=7\n11 0=ENDSEC\n13 0=EOF\n"},
    };
    for (const auto& row : cases) {
        Document document;
        ASSERT_EQ("", Document::read(row.bytes, "plan.dxf", document).error()) << row.bytes;
        EXPECT_EQ(row.dump, dump(document)) << row.bytes;
        EXPECT_EQ(row.bytes, document.bytes());
    }
}

TEST(DocumentTest, RefusesBadInputNamingTheLine) {
    // A bad group code is reported on its own line (5, after a complete section head), a bad value
    // on the line below its code (8). Input that stops early names the line after its last one, so
    // six lines without ENDSEC give 7.
    const struct {
        std::string bytes;
        const char* error;
    } cases[] = {
        {"", "plan.dxf:1: the file is empty"},
        {"AutoCAD Binary DXF\r\n\x1a",
         "plan.dxf:1: this is a binary DXF file; only ASCII DXF can be read"},
        {"AC1032\0\0\0",
         "plan.dxf:1: this is a DWG file, not a DXF file; save it as ASCII DXF first"},
        {"  0\nSECTION\n  2\nENTITIES\nabc\nTEXT\n",
         "plan.dxf:5: expected a group code, got 'abc'"},
        {"  0\nSECTION\n  2\nENTITIES\n 1.5\nTEXT\n",
         "plan.dxf:5: expected a group code, got ' 1.5'"},
        {"  0\nSECTION\n  2\nENTITIES\n\nTEXT\n", "plan.dxf:5: expected a group code, got ''"},
        {"  0\nSECTION\n  2\nENTITIES\n-7\nTEXT\n",
         "plan.dxf:5: group code -7 is not a DXF group code"},
        {"  0\nSECTION\n  2\nENTITIES\n5000\nx\n",
         "plan.dxf:5: group code 5000 is not a DXF group code"},
        {"  0\nSECTION\n  2\nENTITIES\n  0\nTEXT\n 10\n1.2.3\n",
         "plan.dxf:8: group 10 needs a number, got '1.2.3'"},
        {"  0\nSECTION\n  2\nENTITIES\n  0\nTEXT\n 40\nnan\n",
         "plan.dxf:8: group 40 needs a number, got 'nan'"},
        {"  0\nSECTION\n  2\nENTITIES\n  0\nTEXT\n 10\n1e400\n",
         "plan.dxf:8: group 10 needs a number, got '1e400'"},
        {"  0\nSECTION\n  2\nENTITIES\n  0\nTEXT\n 20\n-inf\n",
         "plan.dxf:8: group 20 needs a number, got '-inf'"},
        {"  0\nSECTION\n  2\nENTITIES\n  0\nTEXT\n 40\n1e\n",
         "plan.dxf:8: group 40 needs a number, got '1e'"},
        {"  0\nSECTION\n  2\nENTITIES\n  0\nTEXT\n 40\n-\n",
         "plan.dxf:8: group 40 needs a number, got '-'"},
        // Values with more of the file after them, read as a whole block at once.
        {"  0\nSECTION\n  2\nENTITIES\n  0\nTEXT\n 10\n1.2.3\n 20\n-1234567890.1234\n",
         "plan.dxf:8: group 10 needs a number, got '1.2.3'"},
        {"  0\nSECTION\n  2\nENTITIES\n  0\nTEXT\n 10\n1-2\n 20\n-1234567890.1234\n",
         "plan.dxf:8: group 10 needs a number, got '1-2'"},
        {"  0\nSECTION\n  2\nENTITIES\n  0\nTEXT\n 10\n-.\n 20\n-1234567890.1234\n",
         "plan.dxf:8: group 10 needs a number, got '-.'"},
        {"  0\nSECTION\n  2\nENTITIES\n  0\nTEXT\n 10\n1 2\n 20\n-1234567890.1234\n",
         "plan.dxf:8: group 10 needs a number, got '1 2'"},
        {"  0\nSECTION\n  2\nENTITIES\n  0\nTEXT\n 10\n1.5\xB1\n 20\n-1234567890.1234\n",
         "plan.dxf:8: group 10 needs a number, got '1.5\xB1'"},
        {"  0\nSECTION\n  2\nENTITIES\n  0\nTEXT\n 10\n-1234567890.12345.\n 20\n0\n 30\n0\n",
         "plan.dxf:8: group 10 needs a number, got '-1234567890.12345.'"},
        {"  0\nSECTION\n  2\nENTITIES\n  0\nTEXT\n 70\n99999999999999999999\n",
         "plan.dxf:8: group 70 needs an integer, got '99999999999999999999'"},
        {"  0\nSECTION\n  2\nENTITIES\n  0\nTEXT\n 70\n1.0\n",
         "plan.dxf:8: group 70 needs an integer, got '1.0'"},
        {"  0\nSECTION\n  2\nENTITIES\n  0\nTEXT\n  5\nXYZ\n",
         "plan.dxf:8: group 5 needs a hexadecimal handle, got 'XYZ'"},
        {"  0\nSECTION\n  2\nENTITIES\n  0\nTEXT\n  1\n",
         "plan.dxf:8: the file ends after group code 1, before its value: it is truncated"},
        {"  0\nSECTION\n  2\nENTITIES\n  0\nTEXT\n",
         "plan.dxf:7: the file ends inside the section that begins on line 1 (no ENDSEC, no "
         "EOF): it is truncated"},
        {"  0\nSECTION\n  2\nENTITIES\n  0\nENDSEC\n",
         "plan.dxf:7: the file ends without 0/EOF: it is truncated"},
        {"  2\nHEADER\n", "plan.dxf:1: expected 0/SECTION to begin the file, got group 2"},
        {"  0\nTEXT\n", "plan.dxf:1: expected 0/SECTION or 0/EOF between sections, got 0/TEXT"},
        {"  0\nSECTION\n  8\nX\n",
         "plan.dxf:3: expected group 2 with the section's name after 0/SECTION, got group 8"},
        {"  0\nSECTION\n  2\nENTITIES\n  0\nEOF\n",
         "plan.dxf:5: 0/EOF inside the section that begins on line 1 (missing ENDSEC)"},
        {std::string("  0\nSECTION\n  2\nENTITIES\n\x01\x02\n", 28),
         "plan.dxf:5: expected a group code, got '?"
         "?'"},
    };
    for (const auto& row : cases) {
        EXPECT_EQ(row.error, readError(row.bytes)) << row.bytes;
    }
}

// A number too close to 0 for a double reads as the nearest one, as other readers take it; one
// too large, infinity and NaN are no numbers.
TEST(DocumentTest, ReadsNumbersAsTheNearestDouble) {
    // Range is judged on the whole number, not on the exponent alone: 0.000001e-320 is 1e-326 and
    // rounds to 0, while 0.0001e313 is 1e309 and is refused. The row 1e-400x shows that a number
    // that underflows may not have other characters after it either.
    const struct {
        const char* text;
        bool parses;
        double value;
    } cases[] = {
        {"1e-400", true, 0.0},
        {" -1e-400 ", true, -0.0},
        {"0.000001e-320", true, 0.0},
        {"1e-99999999999999999999999", true, 0.0},
        {"+4.9e-324", true, 4.9e-324},
        {"123456789e-330", true, 123456789e-330},
        {"1.7976931348623157e308", true, 1.7976931348623157e308},
        {"1e309", false, 0},
        {"0.0001e313", false, 0},
        {"-1e99999999999999999999999", false, 0},
        {"inf", false, 0},
        {"nan", false, 0},
        {"1e-400x", false, 0},
    };
    for (const auto& row : cases) {
        // 42 is a marker: a refused text must leave the output as it was, so the second check
        // compares with 42 for such rows.
        double value = 42;
        EXPECT_EQ(row.parses, parseReal(row.text, value)) << row.text;
        EXPECT_EQ(row.parses ? row.value : 42, value) << row.text;
        // 0.0 == -0.0 holds, so the sign of -1e-400 needs a check of its own. Refused rows pass it
        // because their 0 and the marker 42 are both positive.
        EXPECT_EQ(std::signbit(row.value), std::signbit(value)) << row.text;
    }
}

TEST(DocumentTest, QuotesLongBadLinesShortened) {
    // 60 characters are cut to the first 40 plus three dots, which bounds the length of the
    // message.
    const std::string line(60, 'x');
    EXPECT_EQ("plan.dxf:1: expected a group code, got '" + std::string(40, 'x') + "...'",
              readError(line + "\n"));
}

TEST(DocumentTest, ReadsEverySampleDrawingAndTilesItsBytes) {
    const auto paths = testing::sampleDrawings();
    // Without the count, an empty list would leave the loop with nothing to do and the test would
    // pass.
    ASSERT_EQ(5u, paths.size());
    for (const auto& path : paths) {
        Document document;
        ASSERT_EQ(
            "",
            Document::read(testing::readFile(path), path.filename().string(), document).error());
        // Starts with whatever stands before the first group, then takes the records in order and
        // last the trailer. A byte skipped or counted twice would make the result differ from the
        // input.
        std::string joined(document.bytes().substr(0, document.groupsBegin()));
        const std::vector<Record> records = document.records();
        for (const Record& record : records) joined += document.recordBytes(record);
        EXPECT_EQ(document.bytes(), joined + std::string(document.trailer())) << path;
        EXPECT_EQ("EOF", document.recordType(records.back())) << path;
    }
}

}  // namespace
}  // namespace dxf

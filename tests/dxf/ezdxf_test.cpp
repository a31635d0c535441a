// Checks against an independent DXF reader, Debian's python3-ezdxf (tests/dxf/ezdxf_check.py):
// what we write, it opens and audits cleanly with the new label as we meant it; what it writes,
// we read as it meant it.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "dxf/drawing.h"
#include "sample_drawings.h"
#include "standin/inspect.h"
#include "standin/text.h"
#include "standin/utf.h"

namespace dxf {
namespace {

namespace fs = std::filesystem;

// Prefers the system interpreter, because Debian's package installs for that one; a different
// python3 earlier on the PATH may not find the ezdxf module.
std::string python() { return fs::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3"; }

// Without TVR_SOURCE_DIR the path is relative, so the tests must then run from the top of the
// source tree.
fs::path checkScript() {
    const char* source = std::getenv("TVR_SOURCE_DIR");
    return fs::path(source ? source : ".") / "tests" / "dxf" / "ezdxf_check.py";
}

// Makes the shell take spaces and special characters literally. The text itself must hold no
// single quote, which would end the quoting.
std::string quote(const std::string& text) { return "'" + text + "'"; }

// The script's standard output; the exit status in `status`.
std::string runCheck(const std::string& arguments, int& status) {
    // Standard error is merged in, so a Python traceback shows up in the test's failure message.
    const std::string command =
        python() + " " + quote(checkScript().string()) + " " + arguments + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    std::string out;
    if (pipe == nullptr) {
        status = -1;
        return out;
    }
    char buffer[4096];
    // Reads up to the end of the output before pclose, so the script is never cut off while it is
    // still writing.
    for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    // This is the raw wait status, not the exit code: on Linux an exit code of 1 arrives as 256.
    // Callers may compare it only with 0.
    status = pclose(pipe);
    return out;
}

// Splits at tabs. An empty field between two tabs is kept, but one after the last tab is dropped:
// "a\t\tb" gives three fields, "a\tb\t" only two.
std::vector<std::string> fields(const std::string& line) {
    std::vector<std::string> out;
    std::istringstream in(line);
    for (std::string field; std::getline(in, field, '\t');) out.push_back(field);
    return out;
}

class EzdxfTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (std::system((python() + " -c 'import ezdxf' 2>/dev/null").c_str()) != 0) {
            GTEST_SKIP() << "python3-ezdxf is not installed (tools/setup.sh installs it)";
        }
        std::string folder = (fs::temp_directory_path() / "tvr_dxf_XXXXXX").string();
        // mkdtemp writes the unique name over the X's in place, so folder_ is set only after it
        // has succeeded.
        ASSERT_NE(nullptr, mkdtemp(folder.data()));
        folder_ = folder;
    }
    void TearDown() override {
        std::error_code ignored;
        // TearDown also runs after a skipped SetUp, when folder_ is still empty and there is
        // nothing to remove.
        if (!folder_.empty()) fs::remove_all(folder_, ignored);
    }
    // Drawings written by ezdxf, each with its listing of labels.
    std::vector<fs::path> makeEzdxfDrawings() {
        int status = 0;
        const std::string out = runCheck("make " + quote(folder_.string()), status);
        // EXPECT rather than ASSERT, which cannot be used in a function that returns a value. The
        // order of the returned paths matters: the second test picks its drawings by index.
        EXPECT_EQ(0, status) << out;
        return {folder_ / "ezdxf_r12.dxf", folder_ / "ezdxf_r2000.dxf",
                folder_ / "ezdxf_r2018.dxf"};
    }
    fs::path folder_;
};

std::string utf8(const std::u16string& text) { return standin::toUtf8(text); }

TEST_F(EzdxfTest, ReadsDrawingsThatEzdxfWrote) {
    for (const fs::path& path : makeEzdxfDrawings()) {
        ReadResult result = readDrawing(path);
        ASSERT_TRUE(result) << result.error();
        const AcDbDatabase& database = (*result)->database();
        std::istringstream listing(testing::readFile(path.string() + ".labels"));
        int labels = 0;
        for (std::string line; std::getline(listing, line); ++labels) {
            const auto f = fields(line);
            // A line holds the handle in hex, type, x, y, layer, style, height, space and text.
            // Text comes last, so a label with empty text would give eight fields and fail here.
            ASSERT_EQ(9u, f.size()) << line;
            // Looks the label up by its handle, not by its order in the file: "8D" in base 16 is
            // 141.
            const AcDbEntity* entity =
                database.peek(database.idOf(AcDbHandle(std::stoull(f[0], nullptr, 16))));
            ASSERT_NE(nullptr, entity) << path << ": " << line;
            EXPECT_EQ(f[1], utf8(standin::dxfName(*entity))) << line;
            EXPECT_EQ(f[4], utf8(standin::layer(*entity))) << line;
            EXPECT_EQ(f[7] == "model", standin::inModelSpace(*entity)) << line;
            if (const AcDbText* text = AcDbText::cast(entity)) {
                // Numbers are compared exactly, without a tolerance: reading may not round what
                // ezdxf wrote.
                EXPECT_EQ(f[8], utf8(standin::text(*text))) << line;
                EXPECT_EQ(std::stod(f[2]), text->position().x) << line;
                EXPECT_EQ(std::stod(f[3]), text->position().y) << line;
                EXPECT_EQ(f[5], utf8(standin::styleName(*text))) << line;
                EXPECT_EQ(std::stod(f[6]), text->height()) << line;
            } else if (const AcDbMText* mtext = AcDbMText::cast(entity)) {
                EXPECT_EQ(f[8], utf8(standin::contents(*mtext))) << line;
                EXPECT_EQ(std::stod(f[2]), mtext->location().x) << line;
                EXPECT_EQ(std::stod(f[3]), mtext->location().y) << line;
                EXPECT_EQ(f[5], utf8(standin::styleName(*mtext))) << line;
                EXPECT_EQ(std::stod(f[6]), mtext->textHeight()) << line;
            } else {
                ADD_FAILURE() << "not a label: " << line;
            }
        }
        // Without this count, an empty or missing listing would pass, as the loop above would
        // check nothing.
        EXPECT_EQ(path.filename() == "ezdxf_r12.dxf" ? 4 : 5, labels) << path;
        standin::Result<std::string> bytes = writeDrawing(**result);
        ASSERT_TRUE(bytes) << bytes.error();
        // An untouched drawing must come back byte for byte. EXPECT_TRUE keeps a mismatch from
        // printing both files whole.
        EXPECT_TRUE(*bytes == testing::readFile(path)) << path << " was not written back unchanged";
    }
}

TEST_F(EzdxfTest, EzdxfOpensWhatWeWroteWithTheNewLabel) {
    const auto made = makeEzdxfDrawings();
    // Each character takes three bytes in UTF-8, so 200 characters make 600 bytes. The string must
    // outlive the table below, which keeps only a pointer to its characters.
    const std::u16string longText(200, u'桩');
    const fs::path shared = testing::sampleDrawings().front().parent_path();
    const struct {
        fs::path path;
        // Handle of the existing label to copy. Handles belong to one drawing: 0x8E is used with
        // both made[1] and made[2].
        std::uint64_t source;
        const char16_t* text;
    } cases[] = {
        {made[0], 0x91, u"150.50"},         // R12 justified TEXT
        {made[0], 0x97, u"1"},              // R12 TEXT in a block
        {made[1], 0x8D, u"150.50 桩号 Ä"},  // R2000 TEXT, text beyond the code page
        {made[1], 0x8E, u"150.50"},         // R2000 MTEXT
        {made[2], 0x8E, longText.c_str()},  // R2018 MTEXT in chunks
        {made[2], 0x8F, u"150.50"},         // R2018 paper-space TEXT
        {shared / "ezdxf_text_alignments.dxf", 0x33, u"150.50"},
        {shared / "viewer_dxf_1.dxf", 0x1C58, u"150.50 桩号"},
        {shared / "viewer_dxf_1.dxf", 0x2BE, u"150.50"},
    };
    for (const auto& row : cases) {
        const std::string name =
            row.path.filename().string() + " copy of " + standin::handleText(row.source);
        ReadResult result = readDrawing(row.path);
        ASSERT_TRUE(result) << name << ": " << result.error();
        Drawing& drawing = **result;
        const AcDbEntity* source =
            drawing.database().peek(drawing.database().idOf(AcDbHandle(row.source)));
        ASSERT_NE(nullptr, source) << name;
        // Only text and position are changed on the clone. Type, layer, style and height stay
        // those of the source, and are noted here as what ezdxf must report for the copy.
        AcDbEntity* copy = AcDbEntity::cast(source->clone());
        std::string style;
        double height = 0;
        if (AcDbText* text = AcDbText::cast(copy)) {
            text->setTextString(row.text);
            // Both numbers are exact in binary (a half and a quarter), so they survive the trip
            // through decimal text and can be compared for equality below.
            text->setPosition({123.5, -45.25, 0});
            style = utf8(standin::styleName(*text));
            height = text->height();
        } else if (AcDbMText* mtext = AcDbMText::cast(copy)) {
            mtext->setContents(row.text);
            mtext->setLocation({123.5, -45.25, 0});
            style = utf8(standin::styleName(*mtext));
            height = mtext->textHeight();
        }
        const std::string layer = utf8(standin::layer(*copy));
        const std::string type = utf8(standin::dxfName(*copy));
        // The copy is found again by the handle it has once it is in the database, not by that of
        // its source.
        const AcDbObjectId id = drawing.database().appendToModelSpace(copy);
        // The prefix keeps the drawing made by ezdxf intact, as the script is given it too. Rows
        // that share a drawing overwrite each other's output, which is fine because each is
        // checked before the next is saved.
        const fs::path out = folder_ / ("out_" + row.path.filename().string());
        ASSERT_EQ("", saveDrawing(drawing, out).error()) << name;

        int status = 0;
        const std::string shown =
            runCheck("show " + quote(out.string()) + " " +
                         standin::handleText(id.handle().value()) + " " + quote(row.path.string()),
                     status);
        ASSERT_EQ(0, status) << name << ": " << shown;
        // Only the first line is split into fields; the messages print the whole output. Without a
        // line break, find gives npos and substr takes everything.
        const auto f = fields(shown.substr(0, shown.find('\n')));
        ASSERT_EQ(11u, f.size()) << name << ": " << shown;
        EXPECT_EQ(type, f[0]) << name;
        EXPECT_EQ(utf8(row.text), f[1]) << name;
        EXPECT_EQ(123.5, std::stod(f[2])) << name;
        EXPECT_EQ(-45.25, std::stod(f[3])) << name;
        EXPECT_EQ(layer, f[5]) << name;
        EXPECT_EQ(style, f[6]) << name;
        EXPECT_EQ(height, std::stod(f[7])) << name;
        // Holds for sources in a block or in paper space too, since every copy is appended to
        // model space.
        EXPECT_EQ("model", f[8]) << name;
        EXPECT_EQ("1", f[9]) << name << ": the new handle is not unique";
        EXPECT_EQ("audit: clean", f[10]) << name;
    }
}

}  // namespace
}  // namespace dxf

/*
 * Checks how command-line arguments become an Options, or a refusal with a reason, calling
 * parseOptions in process and running no program. Accepted argument lists are compared through
 * dump, which flattens the parsed options into one line of text, so a row checks the options it
 * does not mention as well as those it does. Refused lists are compared by the exact error text,
 * so rewording a message in the parser means changing its row here. Both tables name the failing
 * row by its arguments, through describe.
 */
#include "options.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace tvrhost {
namespace {

std::string describe(const std::vector<std::string>& args) {
    std::string text;
    for (const std::string& arg : args) text += " " + arg;
    return text;
}

// The four text options are shown even when empty; the rest appear when they differ from what a
// plain run has, so an unexpected flag breaks the comparison. The port is shown just with serve,
// and help and version not at all: the last test checks those two directly.
std::string dump(const Options& o) {
    return "drawing=" + o.drawing + " output=" + o.output + " module=" + o.module +
           " script=" + o.script + (o.overwrite ? " overwrite" : "") +
           (o.backup ? "" : " no-backup") + (o.recover ? " recover" : "") +
           (o.discardRecovery ? " discard-recovery" : "") +
           (o.serve ? " serve port=" + std::to_string(o.port) : "") +
           (o.uploadLimit != std::uint64_t{1} << 30 ? " upload=" + std::to_string(o.uploadLimit)
                                                    : "");
}

TEST(OptionsTest, AcceptsEveryOptionInEitherForm) {
    struct Row {
        // The arguments alone, without the program's name: an empty list is refused as having no
        // drawing.
        std::vector<std::string> args;
        std::string expected;
    };
    // Options may stand before or after the drawing, and a value may follow as its own argument or
    // after an equals sign. After "--" a name starting with a dash is a drawing. Size suffixes
    // count in powers of 1024, in either case: 512M is 512 * 1048576 = 536870912, and 2g is
    // 2147483648.
    const Row rows[] = {
        {{"plan.dxf"}, "drawing=plan.dxf output= module= script="},
        {{"-o", "out.dxf", "plan.dxf"}, "drawing=plan.dxf output=out.dxf module= script="},
        {{"plan.dxf", "--output=out.dxf"}, "drawing=plan.dxf output=out.dxf module= script="},
        {{"--script", "s.tvr", "--module=/x/T.arx", "plan.dxf"},
         "drawing=plan.dxf output= module=/x/T.arx script=s.tvr"},
        {{"--script", "-", "--overwrite", "plan.dxf"},
         "drawing=plan.dxf output= module= script=- overwrite"},
        {{"--", "-odd.dxf"}, "drawing=-odd.dxf output= module= script="},
        {{"--serve", "plan.dxf"}, "drawing=plan.dxf output= module= script= serve port=0"},
        {{"--serve", "--port", "8080", "-o", "o.dxf", "plan.dxf"},
         "drawing=plan.dxf output=o.dxf module= script= serve port=8080"},
        {{"plan.dxf", "--port=65535", "--serve"},
         "drawing=plan.dxf output= module= script= serve port=65535"},
        {{"--serve", "--upload-limit", "1000", "plan.dxf"},
         "drawing=plan.dxf output= module= script= serve port=0 upload=1000"},
        {{"--serve", "--upload-limit=512M", "plan.dxf"},
         "drawing=plan.dxf output= module= script= serve port=0 upload=536870912"},
        {{"--serve", "--upload-limit=2g", "plan.dxf"},
         "drawing=plan.dxf output= module= script= serve port=0 upload=2147483648"},
        {{"--no-backup", "--recover", "plan.dxf"},
         "drawing=plan.dxf output= module= script= no-backup recover"},
        {{"plan.dxf", "--discard-recovery"},
         "drawing=plan.dxf output= module= script= discard-recovery"},
    };
    for (const Row& row : rows) {
        standin::Result<Options> parsed = parseOptions(row.args);
        // Ends the test at the first refused row, since the next line dereferences the result.
        ASSERT_TRUE(parsed) << describe(row.args) << ": " << parsed.error();
        EXPECT_EQ(dump(*parsed), row.expected) << describe(row.args);
    }
}

TEST(OptionsTest, RefusesBadUsageWithAReason) {
    struct Row {
        std::vector<std::string> args;
        std::string error;
    };
    // The rows sit on the edges: 65536 is one past the highest port, and 99999999999999G, about
    // 1.07e23 bytes, is more than 64 bits hold. An empty value after the equals sign counts as
    // missing, and a flag given a value is unknown, named whole.
    const Row rows[] = {
        {{}, "no drawing given"},
        {{"a.dxf", "b.dxf"}, "one drawing at a time, got 2"},
        {{"-o"}, "option -o needs a value"},
        {{"plan.dxf", "--output="}, "option --output needs a value"},
        {{"plan.dxf", "--script"}, "option --script needs a value"},
        {{"--frobnicate", "plan.dxf"}, "unknown option --frobnicate"},
        {{"--overwrite=yes", "plan.dxf"}, "unknown option --overwrite=yes"},
        {{"--port", "8080", "plan.dxf"}, "--port goes with --serve"},
        {{"--serve", "--port", "65536", "plan.dxf"},
         "--port takes a number from 0 to 65535, got 65536"},
        {{"--serve", "--port=-1", "plan.dxf"}, "--port takes a number from 0 to 65535, got -1"},
        {{"--serve", "--port", "80x", "plan.dxf"},
         "--port takes a number from 0 to 65535, got 80x"},
        {{"--upload-limit", "1G", "plan.dxf"}, "--upload-limit goes with --serve"},
        {{"--serve", "--upload-limit", "0", "plan.dxf"},
         "--upload-limit takes a size above 0 in bytes, or with K, M or G (512M), got 0"},
        {{"--serve", "--upload-limit", "1T", "plan.dxf"},
         "--upload-limit takes a size above 0 in bytes, or with K, M or G (512M), got 1T"},
        {{"--serve", "--upload-limit", "99999999999999G", "plan.dxf"},
         "--upload-limit takes a size above 0 in bytes, or with K, M or G (512M), got "
         "99999999999999G"},
        {{"--serve", "--script", "s.tvr", "plan.dxf"},
         "--serve and --script do not go together: the page gives the commands"},
        {{"--recover", "--discard-recovery", "plan.dxf"},
         "--recover and --discard-recovery do not go together: choose one"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(parseOptions(row.args).error(), row.error) << describe(row.args);
    }
}

// An empty list is refused for want of a drawing, but either of these options alone must parse.
TEST(OptionsTest, HelpAndVersionNeedNoDrawing) {
    standin::Result<Options> help = parseOptions({"--help"});
    ASSERT_TRUE(help) << help.error();
    EXPECT_TRUE(help->help);
    standin::Result<Options> version = parseOptions({"--version"});
    ASSERT_TRUE(version) << version.error();
    EXPECT_TRUE(version->version);
}

}  // namespace
}  // namespace tvrhost

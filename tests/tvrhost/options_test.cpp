#include "options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tvrhost {
namespace {

std::string describe(const std::vector<std::string>& args) {
    std::string text;
    for (const std::string& arg : args) text += " " + arg;
    return text;
}

std::string dump(const Options& o) {
    return "drawing=" + o.drawing + " output=" + o.output + " module=" + o.module +
           " script=" + o.script + (o.overwrite ? " overwrite" : "");
}

TEST(OptionsTest, AcceptsEveryOptionInEitherForm) {
    struct Row {
        std::vector<std::string> args;
        std::string expected;
    };
    const Row rows[] = {
        {{"plan.dxf"}, "drawing=plan.dxf output= module= script="},
        {{"-o", "out.dxf", "plan.dxf"}, "drawing=plan.dxf output=out.dxf module= script="},
        {{"plan.dxf", "--output=out.dxf"}, "drawing=plan.dxf output=out.dxf module= script="},
        {{"--script", "s.tvr", "--module=/x/T.arx", "plan.dxf"},
         "drawing=plan.dxf output= module=/x/T.arx script=s.tvr"},
        {{"--script", "-", "--overwrite", "plan.dxf"},
         "drawing=plan.dxf output= module= script=- overwrite"},
        {{"--", "-odd.dxf"}, "drawing=-odd.dxf output= module= script="},
    };
    for (const Row& row : rows) {
        ParsedOptions parsed = parseOptions(row.args);
        EXPECT_EQ(parsed.error, "") << describe(row.args);
        EXPECT_EQ(dump(parsed.options), row.expected) << describe(row.args);
    }
}

TEST(OptionsTest, RefusesBadUsageWithAReason) {
    struct Row {
        std::vector<std::string> args;
        std::string error;
    };
    const Row rows[] = {
        {{}, "no drawing given"},
        {{"a.dxf", "b.dxf"}, "one drawing at a time, got 2"},
        {{"-o"}, "option -o needs a value"},
        {{"plan.dxf", "--output="}, "option --output needs a value"},
        {{"plan.dxf", "--script"}, "option --script needs a value"},
        {{"--frobnicate", "plan.dxf"}, "unknown option --frobnicate"},
        {{"--overwrite=yes", "plan.dxf"}, "unknown option --overwrite=yes"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(parseOptions(row.args).error, row.error) << describe(row.args);
    }
}

TEST(OptionsTest, HelpNeedsNoDrawing) {
    ParsedOptions parsed = parseOptions({"--help"});
    EXPECT_EQ(parsed.error, "");
    EXPECT_TRUE(parsed.options.help);
}

}  // namespace
}  // namespace tvrhost

// The C runtime's conversions and formatting for host texts, and command-line output.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <sstream>

#include "arx/arx.h"
#include "host_fixture.h"
#include "standin/utf.h"

namespace {

#if defined(_WIN32)
TEST(Format, ConvertsLikePrintf) {
    GTEST_SKIP() << "on Windows _wtoi, _wtof, swprintf_s and _scwprintf are the C runtime's own; "
                    "the stand-in defines them elsewhere only";
}
#else
template <class... Args>
std::string format(const ACHAR* pattern, Args... args) {
    ACHAR buffer[256];
    int written = swprintf_s(buffer, 256, pattern, args...);
    EXPECT_EQ(written, _scwprintf(pattern, args...));
    return written < 0 ? "<error>" : standin::toUtf8(buffer);
}

TEST(Format, ConvertsLikePrintf) {
    EXPECT_EQ(format(u"%d", 650), "650");
    EXPECT_EQ(format(u"%d", INT_MIN), "-2147483648");
    EXPECT_EQ(format(u".%df", 2), ".2f");
    EXPECT_EQ(format(u"%.2f", 150.5), "150.50");
    EXPECT_EQ(format(u"%.1f", 1200.3 - 1200.0), "0.3");
    EXPECT_EQ(format(u"%.2f", 0.0), "0.00");
    EXPECT_EQ(format(u"%.0f", 2.5), "2");
    EXPECT_EQ(format(u"%5.1f|%-6.2e|%g", 3.14159, 12345.678, 0.0001), "  3.1|1.23e+04|0.0001");
    EXPECT_EQ(format(u"%x %X %o %u", 255, 255, 8, 4000000000u), "ff FF 10 4000000000");
    EXPECT_EQ(format(u"%lld %zu %hd", -9000000000LL, std::size_t(7), 70000), "-9000000000 7 4464");
    EXPECT_EQ(format(u"%*d|%-*d|%.*f", 4, 7, 3, 8, 1, 0.25), "   7|8  |0.2");
    EXPECT_EQ(format(u"%s|%5s|%-5s|%.2s", u"桩号", u"ab", u"ab", u"xyz"), "桩号|   ab|ab   |xy");
    EXPECT_EQ(format(u"%S", "K1+200"), "K1+200");
    EXPECT_EQ(format(u"%c%c", int(u'K'), int(u'桩')), "K桩");
    EXPECT_EQ(format(u"%s", static_cast<const ACHAR*>(nullptr)), "(null)");
    EXPECT_EQ(format(u"100%% %n%y done"), "100% %n%y done")
        << "unsupported conversions stay literal";
    EXPECT_EQ(format(u"trailing %"), "trailing %");
}

TEST(Format, RefusesABufferTooSmall) {
    ACHAR buffer[6] = u"xxxxx";
    EXPECT_EQ(swprintf_s(buffer, 6, u"%d", 123456), -1);
    EXPECT_EQ(buffer[0], 0);
    EXPECT_EQ(swprintf_s(buffer, 6, u"%d", 12345), 5);
    EXPECT_EQ(std::u16string(buffer), u"12345");
    EXPECT_EQ(swprintf_s(buffer, 0, u"x"), -1);
}

TEST(Conversions, WtoiReadsALeadingInteger) {
    struct Row {
        const char16_t* text;
        int value;
    } rows[] = {
        {u"1200", 1200},
        {u"  -42x", -42},
        {u"+7", 7},
        {u"0050", 50},
        {u"", 0},
        {u"abc", 0},
        {u"99999999999", INT_MAX},
        {u"-99999999999", INT_MIN},
        {u"12.75", 12},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(_wtoi(row.text), row.value) << standin::toUtf8(row.text);
    }
}

TEST(Conversions, WtofReadsALeadingDecimalWithAPoint) {
    struct Row {
        const char16_t* text;
        double value;
    } rows[] = {
        {u"1200.50", 1200.5}, {u" .5", 0.5}, {u"-0.25", -0.25}, {u"1e3", 1000}, {u"1,5", 1},
        {u"12桩", 12},        {u"abc", 0},   {u"", 0},          {u"+3.", 3},    {u"1e-999", 0},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(_wtof(row.text), row.value) << standin::toUtf8(row.text);
    }
    EXPECT_TRUE(std::isinf(_wtof(u"1e999")));
}
#endif

TEST(CommandLine, PrintsUtf8ByteForByteAndEchoes) {
    HostFixture host;
    std::ostringstream terminal;
    host.session.echoTo(&terminal);
    acutPrintf(u"\r\n选择的第一个文字为空:");
    acutPrintf(u"%s=%d\n", u"差", 650);
    const std::string expected =
        "\r\n\xE9\x80\x89\xE6\x8B\xA9\xE7\x9A\x84\xE7\xAC\xAC\xE4\xB8\x80"
        "\xE4\xB8\xAA\xE6\x96\x87\xE5\xAD\x97\xE4\xB8\xBA\xE7\xA9\xBA:"
        "\xE5\xB7\xAE=650\n";
    EXPECT_EQ(host.session.transcript(), expected);
    EXPECT_EQ(terminal.str(), expected);
}

TEST(CommandLine, PrintsToStandardOutputWithoutASession) {
    testing::internal::CaptureStdout();
    acutPrintf(u"K%d\r\n", 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "K1\r\n");
}

}  // namespace

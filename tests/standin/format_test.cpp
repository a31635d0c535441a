// The C runtime's conversions and formatting for host texts, and command-line output.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#else
#include <unistd.h>
#endif

#include "arx/arx.h"
#include "host_fixture.h"
#include "standin/utf.h"

namespace {

#if defined(_WIN32)
// Checks printf-style formatting and number parsing on ACHAR strings, then the bytes that
// command-line printing sends out. The first group exists only outside Windows, where format()
// runs each pattern through both swprintf_s and _scwprintf; on Windows a single skipped test takes
// its place. The printing tests run everywhere: one reads the session's transcript and its echo,
// the other has no session and captures the real standard output through standardOutputOf().
TEST(Format, ConvertsLikePrintf) {
    GTEST_SKIP() << "on Windows _wtoi, _wtof, swprintf_s and _scwprintf are the C runtime's own; "
                    "the stand-in defines them elsewhere only";
}
#else
// Formats with swprintf_s and checks that _scwprintf predicts the same length. The result is
// turned into UTF-8 so that rows can compare with narrow literals; it must fit 255 characters and
// the terminator.
template <class... Args>
std::string format(const ACHAR* pattern, Args... args) {
    ACHAR buffer[256];
    int written = swprintf_s(buffer, 256, pattern, args...);
    EXPECT_EQ(written, _scwprintf(pattern, args...));
    return written < 0 ? "<error>" : standin::toUtf8(buffer);
}

TEST(Format, ConvertsLikePrintf) {
    EXPECT_EQ(format(ACRX_T("%d"), 650), "650");
    EXPECT_EQ(format(ACRX_T("%d"), INT_MIN), "-2147483648");
    EXPECT_EQ(format(ACRX_T(".%df"), 2), ".2f");
    EXPECT_EQ(format(ACRX_T("%.2f"), 150.5), "150.50");
    // The subtraction gives slightly less than 0.3 in binary, and rounding to one decimal hides
    // it.
    EXPECT_EQ(format(ACRX_T("%.1f"), 1200.3 - 1200.0), "0.3");
    EXPECT_EQ(format(ACRX_T("%.2f"), 0.0), "0.00");
    // 2.5 is an exact tie and goes to the even neighbour, 2 and not 3.
    EXPECT_EQ(format(ACRX_T("%.0f"), 2.5), "2");
    EXPECT_EQ(format(ACRX_T("%5.1f|%-6.2e|%g"), 3.14159, 12345.678, 0.0001),
              "  3.1|1.23e+04|0.0001");
    EXPECT_EQ(format(ACRX_T("%x %X %o %u"), 255, 255, 8, 4000000000u), "ff FF 10 4000000000");
    // %hd keeps only the low 16 bits: 70000 - 65536 = 4464.
    EXPECT_EQ(format(ACRX_T("%lld %zu %hd"), -9000000000LL, std::size_t(7), 70000),
              "-9000000000 7 4464");
    // Each * takes its number from the arguments: width 4 for 7, left-aligned width 3 for 8, and
    // precision 1 for 0.25, a tie that rounds to the even 0.2.
    EXPECT_EQ(format(ACRX_T("%*d|%-*d|%.*f"), 4, 7, 3, 8, 1, 0.25), "   7|8  |0.2");
    EXPECT_EQ(format(ACRX_T("%s|%5s|%-5s|%.2s"), ACRX_T("桩号"), ACRX_T("ab"), ACRX_T("ab"),
                     ACRX_T("xyz")),
              "桩号|   ab|ab   |xy");
    // %S takes a narrow string, where %s takes an ACHAR one.
    EXPECT_EQ(format(ACRX_T("%S"), "K1+200"), "K1+200");
    EXPECT_EQ(format(ACRX_T("%c%c"), int(u'K'), int(u'桩')), "K桩");
    EXPECT_EQ(format(ACRX_T("%s"), static_cast<const ACHAR*>(nullptr)), "(null)");
    EXPECT_EQ(format(ACRX_T("100%% %n%y done")), "100% %n%y done")
        << "unsupported conversions stay literal";
    EXPECT_EQ(format(ACRX_T("trailing %")), "trailing %");
}

TEST(Format, RefusesABufferTooSmall) {
    // Six units hold five characters and the terminator, so 12345 just fits and 123456 does not.
    // The buffer starts filled, so that the zero in its first unit shows that a refusal empties
    // it.
    ACHAR buffer[6] = ACRX_T("xxxxx");
    EXPECT_EQ(swprintf_s(buffer, 6, ACRX_T("%d"), 123456), -1);
    EXPECT_EQ(buffer[0], 0);
    EXPECT_EQ(swprintf_s(buffer, 6, ACRX_T("%d"), 12345), 5);
    EXPECT_EQ(std::u16string(buffer), u"12345");
    EXPECT_EQ(swprintf_s(buffer, 0, ACRX_T("x")), -1);
}

// Leading spaces and a sign are accepted, reading stops at the first character that is no digit,
// and no digits at all give 0. Values out of range stop at the nearest limit: 99999999999 becomes
// INT_MAX.
TEST(Conversions, WtoiReadsALeadingInteger) {
    struct Row {
        const ACHAR* text;
        int value;
    } rows[] = {
        {ACRX_T("1200"), 1200},
        {ACRX_T("  -42x"), -42},
        {ACRX_T("+7"), 7},
        {ACRX_T("0050"), 50},
        {ACRX_T(""), 0},
        {ACRX_T("abc"), 0},
        {ACRX_T("99999999999"), INT_MAX},
        {ACRX_T("-99999999999"), INT_MIN},
        {ACRX_T("12.75"), 12},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(_wtoi(row.text), row.value) << standin::toUtf8(row.text);
    }
}

// Only a point separates decimals, so "1,5" reads as 1. An exponent too small gives 0, and one too
// large gives infinity, which is checked separately below.
TEST(Conversions, WtofReadsALeadingDecimalWithAPoint) {
    struct Row {
        const ACHAR* text;
        double value;
    } rows[] = {
        {ACRX_T("1200.50"), 1200.5}, {ACRX_T(" .5"), 0.5}, {ACRX_T("-0.25"), -0.25},
        {ACRX_T("1e3"), 1000},       {ACRX_T("1,5"), 1},   {ACRX_T("12桩"), 12},
        {ACRX_T("abc"), 0},          {ACRX_T(""), 0},      {ACRX_T("+3."), 3},
        {ACRX_T("1e-999"), 0},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(_wtof(row.text), row.value) << standin::toUtf8(row.text);
    }
    EXPECT_TRUE(std::isinf(_wtof(ACRX_T("1e999"))));
}
#endif

TEST(CommandLine, PrintsUtf8ByteForByteAndEchoes) {
    HostFixture host;
    std::ostringstream terminal;
    host.session.echoTo(&terminal);
    acutPrintf(ACRX_T("\r\n选择的第一个文字为空:"));
    acutPrintf(ACRX_T("%s=%d\n"), ACRX_T("差"), 650);
    // Spelt out as bytes, so that the expected UTF-8 does not depend on how the compiler encodes
    // narrow literals.
    const std::string expected =
        "\r\n\xE9\x80\x89\xE6\x8B\xA9\xE7\x9A\x84\xE7\xAC\xAC\xE4\xB8\x80"
        "\xE4\xB8\xAA\xE6\x96\x87\xE5\xAD\x97\xE4\xB8\xBA\xE7\xA9\xBA:"
        "\xE5\xB7\xAE=650\n";
    EXPECT_EQ(host.session.transcript(), expected);
    EXPECT_EQ(terminal.str(), expected);
}

// The bytes that write() sends to standard output, read back unchanged. GoogleTest's own capture
// reads its file in text mode on Windows, which would drop the very "\r" checked here. There,
// standard output starts in text mode, as a program's does, so that a "\n" written through it
// would come out as "\r\n".
template <class Write>
std::string standardOutputOf(Write write) {
    const std::string path = testing::TempDir() + "standard_output.bin";
    std::FILE* file = std::fopen(path.c_str(), "w+b");
    if (file == nullptr) return "<cannot open " + path + ">";
    // Sends earlier buffered output to the real destination before descriptor 1 is redirected;
    // otherwise it would end up in the file.
    std::fflush(stdout);
#if defined(_WIN32)
    const int saved = _dup(1);
    _dup2(_fileno(file), 1);
    _setmode(1, _O_TEXT);
#else
    // Keeps a second descriptor for the real standard output, the only way back to it once
    // descriptor 1 points to the file.
    const int saved = dup(1);
    dup2(fileno(file), 1);
#endif
    write();
    // Must come before the descriptor is restored: text still in the buffer would otherwise go to
    // the real output and be missing from the result.
    std::fflush(stdout);
#if defined(_WIN32)
    _dup2(saved, 1);
    _close(saved);
#else
    dup2(saved, 1);
    close(saved);
#endif
    std::string bytes;
    // The redirected writes moved the shared file position to the end, so reading has to start
    // again from the beginning.
    std::rewind(file);
    char chunk[256];
    for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, file)) > 0;) bytes.append(chunk, n);
    std::fclose(file);
    std::remove(path.c_str());
    return bytes;
}

TEST(CommandLine, PrintsToStandardOutputWithoutASession) {
    // No HostFixture is created in this test, so acutPrintf has no session to write to.
    EXPECT_EQ(standardOutputOf([] { acutPrintf(ACRX_T("K%d\r\n"), 1); }), "K1\r\n");
    EXPECT_EQ(standardOutputOf([] { acutPrintf(ACRX_T("%s\n"), ACRX_T("桩")); }), "\xE6\xA1\xA9\n");
}

}  // namespace

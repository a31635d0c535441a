// The difference of two reduced chainage numbers, by exact decimal arithmetic: fixed rows,
// and a comparison with 32-bit integer and double arithmetic over the ranges where those are
// exact.
#include "command/difference_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

namespace {

// Checks differenceText as text in, text out: two unsigned decimal strings go in, and their
// absolute difference comes back with the requested number of decimals. One test uses fixed rows,
// some with numbers too long for 64 bits; the other two draw random operands and compare with a
// separate calculation in int or double. They all go through difference(), which converts between
// std::string and tvr::Text so that expectations can be plain string literals.
std::string ascii(const tvr::Text& text) { return std::string(text.begin(), text.end()); }
// Copies character by character without decoding, which is enough because the operands here hold
// only digits and points.
tvr::Text text(const std::string& ascii) { return tvr::Text(ascii.begin(), ascii.end()); }

std::string difference(const std::string& first, const std::string& second, int decimals) {
    return ascii(tvr::differenceText(text(first), text(second), decimals));
}

TEST(DifferenceTextTest, Rows) {
    // Swapped operands give the same result, and leading zeros go except for one before the point.
    // 4294967297 is 2^32 + 1, which would come out as 1 if it were cut to 32 bits. The row with
    // .123 and 0.124 forces a borrow across the point: ...890.123 becomes ...889.999.
    const struct {
        const char* first;
        const char* second;
        int decimals;
        const char* result;
    } rows[] = {
        {"1200.50", "1050", 2, "150.50"},
        {"1050", "1200.50", 2, "150.50"},
        {"2000", "1350", 0, "650"},
        {"1350", "2000", 0, "650"},
        {"1200.5", "1200.25", 2, "0.25"},
        {"10000", "9999.9", 1, "0.1"},
        {"1200.3", "1200", 1, "0.3"},
        {"0050", "0000", 0, "50"},
        {".5", "0000", 1, "0.5"},
        {"0000", ".5", 1, "0.5"},
        {"1200.50", "1200.50", 2, "0.00"},
        {"1050", "1050", 0, "0"},
        {"0", "0", 0, "0"},
        {".001", ".002", 3, "0.001"},
        {"100", "99.999", 3, "0.001"},
        {"1000000", "1", 0, "999999"},
        {"2147483647", "0", 0, "2147483647"},
        {"2147483648", "0", 0, "2147483648"},
        {"0", "4294967297", 0, "4294967297"},
        {"99999999999999999999", "1", 0, "99999999999999999998"},
        {"12345678901234567890.123", "0.124", 3, "12345678901234567889.999"},
        {"1.00000000000000000001", "1", 20, "0.00000000000000000001"},
        {"00000.10", ".1", 2, "0.00"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(difference(row.first, row.second, row.decimals), row.result)
            << row.first << " - " << row.second << " with " << row.decimals << " decimals";
    }
}

// Leading zeros are possible, and a count of 0 gives an empty string.
std::string digits(std::mt19937_64& random, int count) {
    std::string out;
    for (int i = 0; i < count; ++i) out += static_cast<char>('0' + random() % 10);
    return out;
}

TEST(DifferenceTextTest, AgreesWithIntegerArithmeticUpToNineDigits) {
    // A constant seed gives the same operands on every run, so a failing pair can be reproduced.
    std::mt19937_64 random(7);
    for (int i = 0; i < 20000; ++i) {
        const std::string a = digits(random, 1 + static_cast<int>(random() % 9));
        const std::string b = digits(random, 1 + static_cast<int>(random() % 9));
        // Nine digits stay at or below 999999999, so both values and their difference fit a 32-bit
        // int. atoi reads decimal even after leading zeros: "007" is 7.
        const int expected = std::abs(std::atoi(b.c_str()) - std::atoi(a.c_str()));
        EXPECT_EQ(difference(a, b, 0), std::to_string(expected)) << a << " - " << b;
    }
}

// A number with `decimals` digits after the point (none, and no point, for 0) that has at
// most 15 significant digits when written with `places` decimals: the range in which double
// arithmetic and formatting to `places` decimals are exact.
std::string decimal(std::mt19937_64& random, int decimals, int places) {
    // Gives 0 to 15 - places whole digits. With 8 places that is at most 7, and 7 + 8 = 15.
    const int whole = static_cast<int>(random() % static_cast<unsigned>(16 - places));
    // Without a point there must be at least one digit; with one, an empty whole part still leaves
    // a number such as ".25".
    if (decimals == 0) return digits(random, std::max(whole, 1));
    return digits(random, whole) + "." + digits(random, decimals);
}

TEST(DifferenceTextTest, AgreesWithDoubleArithmeticUpToFifteenDigits) {
    std::mt19937_64 random(11);
    for (int i = 0; i < 20000; ++i) {
        const int n = 1 + static_cast<int>(random() % 8);
        // Never more decimals than the first operand has, so n decimals hold the difference
        // without rounding.
        const int other = static_cast<int>(random() % static_cast<unsigned>(n + 1));
        const std::string a = decimal(random, n, n);
        const std::string b = decimal(random, other, n);
        char expected[64];
        std::snprintf(expected, sizeof expected, "%.*f", n,
                      std::fabs(std::strtod(a.c_str(), nullptr) - std::strtod(b.c_str(), nullptr)));
        EXPECT_EQ(difference(a, b, n), expected) << a << " - " << b;
        EXPECT_EQ(difference(b, a, n), expected) << b << " - " << a;
    }
}

}  // namespace

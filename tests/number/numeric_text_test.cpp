#include "command/numeric_text.h"

#include <gtest/gtest.h>

#include "tree_notation.h"

namespace tvr {
namespace {

struct NumericRow {
    std::u16string label;
    int decimals;
    std::u16string reduced;  // the argument afterwards; unchanged on -1
};

TEST(NumericText, KeepsDigitsAndThePointAndCountsTheDecimals) {
    const NumericRow rows[] = {
        {u"K1+200.50", 2, u"1200.50"},
        {u"K1+050", 0, u"1050"},
        {u"K0+000", 0, u"0000"},
        {u".5", 1, u".5"},
        {u"K1+200.50 L=20", 4, u"1200.5020"},
        {u"-12.5", 1, u"12.5"},
        {u"1,200.50", 2, u"1200.50"},
        {u"12 345", 0, u"12345"},
        {u"K1+200.50\r\nK1+300", 6, u"1200.501300"},
        {u"\x7B5E\x53F7 K2+345.125", 3, u"2345.125"},
        // Failures leave the argument as it was.
        {u"K1+200.", -1, u"K1+200."},
        {u"K1+200.5.1", -1, u"K1+200.5.1"},
        {u"1..2", -1, u"1..2"},
        {u".", -1, u"."},
        {u".abc", -1, u".abc"},
        {u"", -1, u""},
        {u"K+", -1, u"K+"},
        // Full-width digits and full stops, ideographic full stops and superscripts are no
        // digits or points.
        {u"\xFF11\xFF12\xFF0E\xFF13", -1, u"\xFF11\xFF12\xFF0E\xFF13"},
        {u"12\x3002"
         u"5",
         0, u"125"},
        {u"\x00B2"
         u"3\xFF0E"
         u"4",
         0, u"34"},
    };
    for (const NumericRow& row : rows) {
        Text text = row.label;
        EXPECT_EQ(extractNumericText(text), row.decimals)
            << "label: " << test::printable(row.label);
        EXPECT_EQ(text, row.reduced) << "label: " << test::printable(row.label);
    }
}

}  // namespace
}  // namespace tvr

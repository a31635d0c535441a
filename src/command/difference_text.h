// The text of the difference between two chainage numbers: the magnitude of first minus
// second, written with exactly `decimals` digits after the point (no point when decimals is
// 0), at least one digit before it, no sign, no leading zeros beyond that digit.
//
// The arithmetic is exact decimal arithmetic on the digit texts, so digit runs of any length
// give the true difference: 1200.3 against 1200 gives 0.3, 12345678901 against 1 gives
// 12345678900, and a zero difference is 0 or 0.00, never negative.
//
// Preconditions: both texts are reduced number texts (digits and at most one point, with at
// least one digit after it; see extractNumericText) with at most `decimals` digits after the
// point, and decimals >= 0.
#pragma once

#include "mtext/text.h"

namespace tvr {

Text differenceText(const Text& first, const Text& second, int decimals);

}  // namespace tvr

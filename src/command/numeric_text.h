// extractNumericText: reduces a chainage label's display text to a plain number text.
//
// Keeps the ASCII digits 0-9 and the point '.' in their order and drops every other code unit
// (so K1+200.50 becomes 1200.50; full-width digits, commas and signs are dropped). Returns the
// number of digits after the point (0 when there is none) and replaces `text` with the reduced
// text. Returns -1 and leaves `text` exactly as it was when nothing is kept, when the kept text
// ends with the point, or when it holds more than one point.
#pragma once

#include "mtext/text.h"

namespace tvr {

int extractNumericText(Text& text);

}  // namespace tvr

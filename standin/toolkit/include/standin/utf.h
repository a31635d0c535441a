// The one pair of conversions between the host's UTF-16 texts and UTF-8, for everything of the
// stand-in that reads or writes UTF-8: drawings, scripts, the terminal, listings.
//
// Neither fails. An unpaired surrogate becomes U+FFFD. Malformed UTF-8 becomes U+FFFD once per
// maximal ill-formed piece, as the Unicode standard recommends and browsers do: a lead byte
// with the continuation bytes that could still have completed it gives one U+FFFD, and the
// byte that broke the sequence is read afresh ("a\xE6\xA1b" is a, U+FFFD, b); any other
// stray byte (a lone continuation, C0, C1, F5 to FF, or the first byte of an overlong form, a
// surrogate or a code point past U+10FFFF) gives its own U+FFFD.
#pragma once

#include <string>
#include <string_view>

namespace standin {

std::string toUtf8(std::u16string_view text);
// Appends one code point (at most U+10FFFF), as UTF-8 or as UTF-16.
void appendUtf8(std::string& out, char32_t c);
void appendUtf16(std::u16string& out, char32_t c);
std::u16string fromUtf8(std::string_view text);

}  // namespace standin

// A label's text as it is drawn: its %% codes read as the special characters they stand for.
// The text is the stored one, as a drawing's reader decodes it (its \U+XXXX escapes already
// characters); what a command reads of a label stays the stored text, codes and all. The page
// draws labels so (dxf/decoded_groups.h), and the host's outlines of them measure them so.
//
//   %%c  the diameter sign (U+2205)    %%d  the degree sign (U+00B0)
//   %%p  the plus-minus sign (U+00B1)  %%%  one percent sign
//   %%o  %%u  overline and underline switches, which draw no character
//   %%nnn  the character of that decimal number, three digits, 032 to 126 or 160 to 255
//          (Latin-1, as ANSI_1252 has them too)
// Letters count in either case. Any other %% stays as it is, and so do the characters after it.
#pragma once

#include <string>
#include <string_view>

namespace standin {

std::u16string drawnText(std::u16string_view text);

}  // namespace standin

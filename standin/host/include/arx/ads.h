// The host's command-line services: result buffers and filters, selection sets, command-line
// output, text buffers handed out by the host, and the C runtime's wide-text conversions and
// formatting.
#pragma once

#include <cstdarg>
#if defined(_WIN32)
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#endif

#include "arx/db.h"
#include "arx/platform.h"

// Results of command-line operations.
constexpr int RTNORM = 5100;    // done
constexpr int RTNONE = 5000;    // nothing entered
constexpr int RTERROR = -5001;  // failed
constexpr int RTCAN = -5002;    // cancelled by the user

// Result-buffer type codes.
constexpr short RTREAL = 5001;
constexpr short RTSHORT = 5003;
constexpr short RTSTR = 5005;
constexpr short RTLONG = 5010;
constexpr short RTDXF0 = 5020;  // entity type, as in a selection filter

using ads_real = double;
using ads_point = ads_real[3];
// Names a selection set or an entity of one; two words, opaque to the caller.
using ads_name = Adesk::IntPtr[2];

union ads_u_val {
    ads_real rreal;
    ads_point rpoint;
    short rint;
    ACHAR* rstring;
    Adesk::Int32 rlong;
};

struct resbuf {
    resbuf* rbnext;
    short restype;
    ads_u_val resval;
};

// Builds a list from (type code, value) pairs ended by 0. Text values (RTSTR, RTDXF0) are
// const ACHAR*, RTSHORT int, RTLONG Int32, RTREAL double. Released with acutRelRb.
resbuf* acutBuildList(int type, ...);
int acutRelRb(resbuf* list);

// Selection. With mode ":S:$" the user makes one pick, prompted by prompts[0] (prompts is a
// const ACHAR* const[2]: pick prompt, then remove prompt); filter limits what can be picked.
// RTNORM and a new set in ss when a set was made (free it with acedSSFree); RTCAN when the
// user cancelled; RTERROR when nothing was picked or the host failed. The stand-in prints
// the pick prompt on the command line and takes the answer from the current session's
// user; a window that catches nothing gives RTNORM and an empty set. RTERROR
// without a current session.
int acedSSGet(const ACHAR* mode, const void* prompts, const void* unused, const resbuf* filter,
              ads_name ss);
int acedSSFree(const ads_name ss);
int acedSSLength(const ads_name ss, Adesk::Int32* length);
// The member at index into entity; RTERROR past the end.
int acedSSName(const ads_name ss, Adesk::Int32 index, ads_name entity);
// eInvalidInput, id untouched, for a name that acedSSName did not make.
Acad::ErrorStatus acdbGetObjectId(AcDbObjectId& id, const ads_name entity);

// printf-style output on the command line, formatted as swprintf_s does. %s takes const
// ACHAR*. Goes to the current session's command line, or to standard output as UTF-8 when
// there is none. Gives the number of code units printed.
int acutPrintf(const ACHAR* format, ...);

// Frees a text buffer that the host handed out (AcDbText::textString, AcDbMText::contents)
// and sets the pointer to null.
void acutDelBuffer(ACHAR*& buffer);

// C runtime; on Windows the runtime's own declarations (included above) hold.
#if !defined(_WIN32)
// _wtoi reads optional spaces, an optional sign and decimal digits, and gives 0
// when there are none; _wtof reads a decimal number with "." as the point, locale-free.
int _wtoi(const ACHAR* text);
double _wtof(const ACHAR* text);
// printf-style formatting into buffer (count code units, terminator included), with C's flags,
// widths, precisions, length modifiers and conversions but %n; %s and %ls take const ACHAR*,
// %S and %hs const char*.
// Gives the number of code units written, or -1 when they do not fit (buffer then holds "").
int swprintf_s(ACHAR* buffer, std::size_t count, const ACHAR* format, ...);
// The number of code units that format would produce, terminator excluded.
int _scwprintf(const ACHAR* format, ...);
#endif

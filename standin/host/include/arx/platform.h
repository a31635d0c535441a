// Basic types of the host platform as the module sees them: the 16-bit character type and its
// literal macro, the fixed-size integers, the Windows handle and notification values, and the
// host's status codes. A character is a UTF-16 code unit: wchar_t on Windows, as the host has
// it, and char16_t elsewhere, where wchar_t is 32 bits wide. Every host-text literal is written
// ACRX_T("..."), so that one spelling gives the right type on both.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(_WIN32)
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

using ACHAR = wchar_t;
#define ACRX_T(literal) L##literal
#else
using ACHAR = char16_t;
#define ACRX_T(literal) u##literal
#endif

namespace Adesk {
using Int16 = std::int16_t;
using UInt16 = std::uint16_t;
using Int32 = std::int32_t;
using UInt32 = std::uint32_t;
using Int64 = std::int64_t;
using UInt64 = std::uint64_t;
using IntPtr = std::intptr_t;
using Boolean = bool;
constexpr Boolean kFalse = false;
constexpr Boolean kTrue = true;
}  // namespace Adesk

#if !defined(_WIN32)
// Windows names the module's shell uses; on Windows they come from <windows.h>. HINSTANCE is
// the loaded module's handle.
using BOOL = int;
using DWORD = std::uint32_t;
using LPVOID = void*;
using HINSTANCE = void*;
constexpr BOOL TRUE = 1;
constexpr BOOL FALSE = 0;
constexpr DWORD DLL_PROCESS_DETACH = 0;
constexpr DWORD DLL_PROCESS_ATTACH = 1;
constexpr DWORD DLL_THREAD_ATTACH = 2;
constexpr DWORD DLL_THREAD_DETACH = 3;
#define WINAPI
#endif

namespace Acad {
// Status of database and registration operations. eOk (0) is the only success.
enum ErrorStatus : int {
    eOk = 0,
    eNotImplementedYet = 1,
    eNotApplicable = 2,
    eInvalidInput = 3,
    eOutOfMemory = 5,
    eNullObjectId = 20,
    eUnknownHandle = 21,
    eWasErased = 30,
    eWasOpenedForRead = 40,
    eDuplicateKey = 60,
    eKeyNotFound = 61,
};
}  // namespace Acad

namespace AcDb {
enum OpenMode : int { kForRead = 0, kForWrite = 1, kForNotify = 2 };
enum TextHorzMode : int {
    kTextLeft = 0,
    kTextCenter = 1,
    kTextRight = 2,
    kTextAlign = 3,
    kTextMid = 4,
    kTextFit = 5,
};
enum TextVertMode : int { kTextBase = 0, kTextBottom = 1, kTextVertMid = 2, kTextTop = 3 };
}  // namespace AcDb

# Cross-builds the Windows x64 target with Debian's MinGW-w64 GCC (posix threads, which
# GoogleTest's std::mutex needs). Test programs run under Wine (cmake/wine.cmake).
#   cmake -S . -B build/windows -G Ninja --toolchain cmake/mingw-w64-x86_64.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TVR_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TVR_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TVR_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${TVR_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${TVR_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

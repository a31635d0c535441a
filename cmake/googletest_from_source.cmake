# A cross build cannot use the build machine's GoogleTest libraries: it compiles GoogleTest for
# the target from Debian's sources (package googletest), whose targets carry the same names
# (GTest::gtest, GTest::gmock, ...) that find_package gives.
set(TVR_GOOGLETEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest sources for cross builds")
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(${TVR_GOOGLETEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
foreach(library gtest gtest_main gmock gmock_main)
  # Not our code: our warning switches (and -Werror) do not apply to it.
  set_property(TARGET ${library} PROPERTY COMPILE_OPTIONS -w)
endforeach()

# Test programs of a Windows cross build run under Wine through wine_run.sh, written into the
# build folder with the build's own Wine prefix (build/windows/wine) and the folders of the
# MinGW runtime's DLLs.
find_program(TVR_WINE wine REQUIRED)
set(TVR_WINEPREFIX ${CMAKE_BINARY_DIR}/wine)
set(runtime_dirs)
foreach(dll libstdc++-6.dll libwinpthread-1.dll)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
    OUTPUT_VARIABLE dll_path OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(IS_ABSOLUTE "${dll_path}")
    get_filename_component(dll_dir "${dll_path}" DIRECTORY)
    file(REAL_PATH "${dll_dir}" dll_dir)
    list(APPEND runtime_dirs "Z:${dll_dir}")
  endif()
endforeach()
# Wine's path list is separated by semicolons, as a CMake list is.
set(TVR_WINEPATH "${runtime_dirs}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/wine_run.sh.in ${CMAKE_BINARY_DIR}/wine_run.sh @ONLY
  FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ
  WORLD_EXECUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_BINARY_DIR}/wine_run.sh)

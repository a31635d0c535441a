# The module, built twice from one source list: tvr_module, a static library for in-process
# tests, and Tovrandi.arx, the plug-in file that the host loads.
set(TVR_MODULE_SOURCES
  ${CMAKE_CURRENT_SOURCE_DIR}/shell/api_version.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/command/text_entity.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/command/chainage_difference.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/jig/text_jig.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/shell/host_services.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/shell/arx_app.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/shell/tovrandi_app.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/shell/entry_point.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/shell/dll_main.cpp
)

# Both compile against the host's declarations alone (tvr_arx): a stand-in header included from
# src/ does not build. They link the stand-in library, which defines what the host declares.
add_library(tvr_module STATIC ${TVR_MODULE_SOURCES})
target_include_directories(tvr_module PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(tvr_module PUBLIC tvr_text tvr_number tvr_arx $<LINK_ONLY:tvr_standin>)

# Exports exactly acrxEntryPoint and acrxGetApiVersion, undecorated. On Windows the system calls
# DllMain itself and a .def file lists the exports. Elsewhere the loader's constructor and
# destructor calls stand in for DllMain (module_notifications.cpp) and a version script limits
# the exports; -fno-gnu-unique keeps the loader from pinning the file, so unloading really
# unmaps it and runs process detach (clang makes no such symbols and has no such switch).
if(WIN32)
  set(TVR_EXPORTS_FILE ${CMAKE_CURRENT_SOURCE_DIR}/shell/exports.def)
  add_library(Tovrandi MODULE ${TVR_MODULE_SOURCES} ${TVR_EXPORTS_FILE})
else()
  set(TVR_EXPORTS_FILE ${CMAKE_CURRENT_SOURCE_DIR}/shell/exports.map)
  add_library(Tovrandi MODULE ${TVR_MODULE_SOURCES}
    ${CMAKE_CURRENT_SOURCE_DIR}/shell/module_notifications.cpp)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(Tovrandi PRIVATE -fno-gnu-unique)
  endif()
  target_link_options(Tovrandi PRIVATE -Wl,--version-script=${TVR_EXPORTS_FILE})
endif()
target_include_directories(Tovrandi PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(Tovrandi PRIVATE tvr_text tvr_number tvr_arx $<LINK_ONLY:tvr_standin>
  ${CMAKE_DL_LIBS})
set_target_properties(Tovrandi PROPERTIES
  OUTPUT_NAME Tovrandi
  PREFIX ""
  SUFFIX ".arx"
  CXX_VISIBILITY_PRESET hidden
  VISIBILITY_INLINES_HIDDEN ON
  LINK_DEPENDS ${TVR_EXPORTS_FILE}
)

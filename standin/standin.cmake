# libtvr_standin: the host's names and shapes over an in-memory drawing, the scripted user and
# the module loader. Shared, so that every program and a loaded module see one host state.
add_library(tvr_standin SHARED
  src/command_stack.cpp
  src/crt.cpp
  src/database.cpp
  src/db_object.cpp
  src/db_text.cpp
  src/ge.cpp
  src/host_buffers.cpp
  src/jig.cpp
  src/label_extents.cpp
  src/mfc.cpp
  src/module_loader.cpp
  src/rx_class.cpp
  src/selection.cpp
  src/session.cpp
  src/sys_registry.cpp
  src/user_input.cpp
  src/utf.cpp
  src/wide_format.cpp
)
target_include_directories(tvr_standin PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include)
target_link_libraries(tvr_standin PUBLIC ${CMAKE_DL_LIBS})

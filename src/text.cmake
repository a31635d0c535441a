# The module's host-free libraries: tvr_text decodes MTEXT contents (mtext/), tvr_number
# reduces a label's text to a number and writes the difference of two (command/numeric_text,
# command/difference_text). Neither knows anything of the host.
add_library(tvr_text STATIC
  mtext/item_arena.cpp
  mtext/item_text.cpp
  mtext/mtext_item.cpp
  mtext/mtext_escape.cpp
  mtext/mtext_parser.cpp
  mtext/plain_text_renderer.cpp
  mtext/unit_index.cpp
)
target_include_directories(tvr_text PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
# The fast scanning behind mtext/scan.h: SSE2's or plain C++, as the build option says.
target_compile_definitions(tvr_text PRIVATE TVR_SIMD=$<BOOL:${TVR_SIMD}>)

add_library(tvr_number STATIC
  command/numeric_text.cpp
  command/difference_text.cpp
)
target_link_libraries(tvr_number PUBLIC tvr_text)

add_library(tvr_text STATIC
  mtext/mtext_item.cpp
  mtext/mtext_escape.cpp
  mtext/mtext_parser.cpp
  mtext/plain_text_renderer.cpp
  command/numeric_text.cpp
)
target_include_directories(tvr_text PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})

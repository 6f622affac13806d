# The character set: tools/font/font8x8.txt drawn by hand, turned at build time into
# font8x8.bin (128 characters of 8 bytes) and the engine's generated font8x8.cpp.
add_library(zarno2_font_text STATIC ${CMAKE_SOURCE_DIR}/tools/font/font_text.cpp)
target_include_directories(zarno2_font_text PUBLIC ${CMAKE_SOURCE_DIR}/tools)

# The platform's one whole-file writer is compiled in: the platform library needs the font first.
add_executable(zarno2-make-font ${CMAKE_SOURCE_DIR}/tools/font/make_font.cpp ${CMAKE_SOURCE_DIR}/src/platform/whole_file.cpp)
target_include_directories(zarno2-make-font PRIVATE ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(zarno2-make-font PRIVATE zarno2_font_text)

set(ZARNO_FONT_FILE ${CMAKE_BINARY_DIR}/font8x8.bin)
set(ZARNO_FONT_SOURCE ${CMAKE_BINARY_DIR}/font8x8.cpp)
add_custom_command(
  OUTPUT ${ZARNO_FONT_FILE} ${ZARNO_FONT_SOURCE}
  COMMAND zarno2-make-font ${CMAKE_SOURCE_DIR}/tools/font/font8x8.txt ${ZARNO_FONT_FILE} ${ZARNO_FONT_SOURCE}
  DEPENDS zarno2-make-font ${CMAKE_SOURCE_DIR}/tools/font/font8x8.txt
  COMMENT "Drawing the character set")
add_custom_target(zarno2_font_file DEPENDS ${ZARNO_FONT_FILE} ${ZARNO_FONT_SOURCE})
list(APPEND ZARNO_TOOL_LIBS zarno2_font_text)

# The pack tool: encoder, layout and PNG files, and the pack that the program carries.
add_library(zarno2_packer STATIC
  ${CMAKE_SOURCE_DIR}/tools/pack/encoder.cpp
  ${CMAKE_SOURCE_DIR}/tools/pack/png_io.cpp
  ${CMAKE_SOURCE_DIR}/tools/pack/packer.cpp)
target_include_directories(zarno2_packer PUBLIC ${CMAKE_SOURCE_DIR}/tools ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(zarno2_packer PUBLIC zarno2_art zarno2_engine PNG::PNG)
list(APPEND ZARNO_TOOL_LIBS zarno2_packer)

add_executable(zarno2-pack ${CMAKE_SOURCE_DIR}/tools/pack/main.cpp)
target_link_libraries(zarno2-pack PRIVATE zarno2_packer zarno2_art zarno2_engine)

set(ZARNO_PACK_FILE ${CMAKE_BINARY_DIR}/zarno2.pak)
add_custom_command(OUTPUT ${ZARNO_PACK_FILE}
  COMMAND zarno2-pack build ${ZARNO_PACK_FILE}
  DEPENDS zarno2-pack
  COMMENT "Packing the pictures into zarno2.pak")
add_custom_target(zarno2_pack_file DEPENDS ${ZARNO_PACK_FILE})

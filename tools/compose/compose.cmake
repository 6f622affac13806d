# The soundtrack: a module written by the project's own composer at build time.
add_library(zarno2_compose STATIC
  ${CMAKE_SOURCE_DIR}/tools/compose/s3m_writer.cpp
  ${CMAKE_SOURCE_DIR}/tools/compose/composition.cpp)
target_include_directories(zarno2_compose PUBLIC ${CMAKE_SOURCE_DIR}/tools)
add_executable(zarno2-compose ${CMAKE_SOURCE_DIR}/tools/compose/main.cpp)
target_link_libraries(zarno2-compose PRIVATE zarno2_compose zarno2_platform)
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/zarno2.s3m
  COMMAND zarno2-compose ${CMAKE_BINARY_DIR}/zarno2.s3m
  DEPENDS zarno2-compose
  COMMENT "Composing zarno2.s3m")
add_custom_target(zarno2_module_file ALL DEPENDS ${CMAKE_BINARY_DIR}/zarno2.s3m)
list(APPEND ZARNO_TOOL_LIBS zarno2_compose)

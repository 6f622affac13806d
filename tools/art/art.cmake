file(GLOB ZARNO_ART_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/art/*.cpp)
add_library(zarno2_art STATIC ${ZARNO_ART_SOURCES})
target_include_directories(zarno2_art PUBLIC ${CMAKE_SOURCE_DIR}/tools ${CMAKE_SOURCE_DIR}/src)
list(APPEND ZARNO_TOOL_LIBS zarno2_art)

# A look at the pictures: PNG files in the show's palette, plain and through the film copy.
find_package(PNG REQUIRED)
add_executable(zarno2-art-preview ${CMAKE_SOURCE_DIR}/tools/art/preview/art_preview.cpp)
target_link_libraries(zarno2-art-preview PRIVATE zarno2_art zarno2_engine)

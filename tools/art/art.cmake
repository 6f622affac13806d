file(GLOB ZARNO_ART_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/art/*.cpp)
add_library(zarno2_art STATIC ${ZARNO_ART_SOURCES})
target_include_directories(zarno2_art PUBLIC ${CMAKE_SOURCE_DIR}/tools)

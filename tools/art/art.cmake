file(GLOB ZARNO_ART_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/art/*.cpp)
add_library(zarno2_art STATIC ${ZARNO_ART_SOURCES})
target_include_directories(zarno2_art PUBLIC ${CMAKE_SOURCE_DIR}/tools ${CMAKE_SOURCE_DIR}/src)
list(APPEND ZARNO_TOOL_LIBS zarno2_art)

# A look at the pictures: PNG files in the show's palette, plain and through the film copy.
find_package(PNG REQUIRED)
add_executable(zarno2-art-preview ${CMAKE_SOURCE_DIR}/tools/art/preview/art_preview.cpp)
target_link_libraries(zarno2-art-preview PRIVATE zarno2_art zarno2_engine)

# The program's icon, from the first animation's eye, at the sizes the icon theme holds.
set(ZARNO_ICON_SIZES 16 22 24 32 48 64 128 256)
set(ZARNO_ICON_DIR ${CMAKE_BINARY_DIR}/icons)
add_library(zarno2_icon STATIC ${CMAKE_SOURCE_DIR}/tools/art/icon/icon.cpp)
target_link_libraries(zarno2_icon PUBLIC zarno2_art zarno2_engine)
list(APPEND ZARNO_TOOL_LIBS zarno2_icon)
add_executable(zarno2-make-icons ${CMAKE_SOURCE_DIR}/tools/art/icon/make_icons.cpp)
target_link_libraries(zarno2-make-icons PRIVATE zarno2_icon)
set(ZARNO_ICON_FILES "")
foreach(size ${ZARNO_ICON_SIZES})
  list(APPEND ZARNO_ICON_FILES ${ZARNO_ICON_DIR}/${size}x${size}/apps/${ZARNO_APP_ID}.png)
endforeach()
add_custom_command(OUTPUT ${ZARNO_ICON_FILES}
  COMMAND zarno2-make-icons ${ZARNO_ICON_DIR} ${ZARNO_APP_ID} ${ZARNO_ICON_SIZES}
  DEPENDS zarno2-make-icons
  COMMENT "Drawing the icons")
add_custom_target(zarno2_icons ALL DEPENDS ${ZARNO_ICON_FILES})

# The same icon compiled into the desktop implementation, for the window's frame.
add_executable(zarno2-make-window-icon ${CMAKE_SOURCE_DIR}/tools/art/icon/make_window_icon.cpp)
target_link_libraries(zarno2-make-window-icon PRIVATE zarno2_icon)
set(ZARNO_WINDOW_ICON_SOURCE ${CMAKE_BINARY_DIR}/window_icon.cpp)
add_custom_command(OUTPUT ${ZARNO_WINDOW_ICON_SOURCE}
  COMMAND zarno2-make-window-icon ${ZARNO_WINDOW_ICON_SOURCE} 64
  DEPENDS zarno2-make-window-icon
  COMMENT "Drawing the window's icon")

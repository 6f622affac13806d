# The project's own content: font, pictures, pack and module, each made by a tool of its own.
# Each piece sets what the program's build needs:
#   font/font.cmake       ZARNO_FONT_SOURCE (a generated .cpp with the character set), build/font8x8.bin
#   art/art.cmake         library zarno2_art (the default pictures), the icons, ZARNO_WINDOW_ICON_SOURCE
#   pack/pack.cmake       program zarno2-pack, ZARNO_PACK_FILE (build/zarno2.pak), target zarno2_pack_file
#   compose/compose.cmake program zarno2-compose, build/zarno2.s3m, target zarno2_module_file
set(ZARNO_TOOL_LIBS "")
foreach(piece font art pack compose)
  include(${CMAKE_SOURCE_DIR}/tools/${piece}/${piece}.cmake)
endforeach()

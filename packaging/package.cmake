# The installed program in the GNU layout, and its Debian package (make package):
#   bin/zarno2 (the pack appended), bin/zarno2-pack, share/zarno2/zarno2.s3m,
#   share/applications, share/metainfo, share/icons/hicolor, share/man/man6, share/doc/zarno2.
# The program finds its module in share/zarno2/ beside its bin/; the font is built in.
include(GNUInstallDirs)

set(ZARNO_HOMEPAGE "https://example.net/zarno2" CACHE STRING
  "The project's web address, serving the repository's files: the metainfo's screenshot is docs/ under it")
set(ZARNO_MAINTAINER "The zarno2 developers <zarno2@example.net>")

set(ZARNO_PACKAGING_DIR ${CMAKE_BINARY_DIR}/packaging)
set(ZARNO_METAINFO ${ZARNO_PACKAGING_DIR}/${ZARNO_APP_ID}.metainfo.xml)
configure_file(packaging/${ZARNO_APP_ID}.metainfo.xml.in ${ZARNO_METAINFO} @ONLY)

# Manual pages and the changelog, compressed as Debian keeps them (-n: no name or time inside).
set(ZARNO_COMPRESSED "")
foreach(text zarno2.6 zarno2-pack.6 changelog)
  configure_file(packaging/${text}.in ${ZARNO_PACKAGING_DIR}/${text} @ONLY)
  add_custom_command(OUTPUT ${ZARNO_PACKAGING_DIR}/${text}.gz
    COMMAND gzip -9n -c ${ZARNO_PACKAGING_DIR}/${text} > ${ZARNO_PACKAGING_DIR}/${text}.gz
    DEPENDS ${ZARNO_PACKAGING_DIR}/${text})
  list(APPEND ZARNO_COMPRESSED ${ZARNO_PACKAGING_DIR}/${text}.gz)
endforeach()
add_custom_target(zarno2_compressed_texts ALL DEPENDS ${ZARNO_COMPRESSED})

function(zarno_install_program name file append)
  install(CODE "
    set(ZARNO_NAME ${name})
    set(ZARNO_FILE \"${file}\")
    set(ZARNO_APPEND \"${append}\")
    set(ZARNO_STRIP \"${CMAKE_STRIP}\")
    set(ZARNO_BINDIR \"${CMAKE_INSTALL_BINDIR}\")
    include(\"${CMAKE_SOURCE_DIR}/packaging/install_program.cmake\")")
endfunction()
zarno_install_program(zarno2 $<TARGET_FILE:zarno2-bare> ${ZARNO_PACK_FILE})
zarno_install_program(zarno2-pack $<TARGET_FILE:zarno2-pack> "")
install(FILES ${CMAKE_BINARY_DIR}/zarno2.s3m DESTINATION ${CMAKE_INSTALL_DATADIR}/zarno2)
install(FILES packaging/${ZARNO_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${ZARNO_METAINFO} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(DIRECTORY ${ZARNO_ICON_DIR}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
install(FILES ${ZARNO_PACKAGING_DIR}/zarno2.6.gz ${ZARNO_PACKAGING_DIR}/zarno2-pack.6.gz
  DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES packaging/copyright ${ZARNO_PACKAGING_DIR}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zarno2)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${ZARNO_MAINTAINER})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "two-minute real-time show of pictures, animations and music")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "A fixed show of 2,291 frames: packed pictures, delta-coded animations, a\n"
  "starburst, a scrolling title, a panned landscape, zooms, orbiting discs and a\n"
  "voxel flight, in a scratched, shaking, ghosting film look at 320x200 pixels in\n"
  "256 colours, paced by an 18.2 Hz tick clock, with a tracker module as its\n"
  "soundtrack.\n"
  "\n"
  "It asks its sound questions in a terminal, then plays in a window or in full\n"
  "screen. It can record the show as a video (with ffmpeg), write every frame as\n"
  "a picture, and play the show with pictures of your own, packed by zarno2-pack.")
string(REPLACE ";" "" CPACK_DEBIAN_PACKAGE_DESCRIPTION "${CPACK_DEBIAN_PACKAGE_DESCRIPTION}")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${ZARNO_MAINTAINER})
# Not "games": Debian keeps those in /usr/games, and this is a show to watch.
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${ZARNO_HOMEPAGE})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# --record hands the frames and the sound to ffmpeg.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS ffmpeg)
set(CPACK_OUTPUT_FILE_PREFIX ${CMAKE_BINARY_DIR})
include(CPack)

# The install test installs this build with this cmake and looks at what it installed.
if(TARGET test_driver)
  target_compile_definitions(test_driver PRIVATE ZARNO_CMAKE_COMMAND="${CMAKE_COMMAND}" ZARNO_APP_ID="${ZARNO_APP_ID}")
  add_dependencies(test_driver zarno2-pack zarno2_icons zarno2_compressed_texts)
endif()

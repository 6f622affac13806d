# The page: the engine over the browser's platform services, compiled with Emscripten into
# zarno2.js and zarno2.wasm (index.html loads them) and into the one self-contained zarno2.html.
# The pack, the module and the character set are made by the tools of a native build of this tree.
set(ZARNO_NATIVE_BUILD "${CMAKE_SOURCE_DIR}/build" CACHE PATH "The native build whose tools made the pack, module and font")
set(ZARNO_XMP_DIR "${CMAKE_BINARY_DIR}/libxmp" CACHE PATH "libxmp compiled for the browser: include/xmp.h, lib/libxmp.a")

set(ZARNO_WEB_PACK ${ZARNO_NATIVE_BUILD}/zarno2.pak)
set(ZARNO_WEB_MODULE ${ZARNO_NATIVE_BUILD}/zarno2.s3m)
set(ZARNO_WEB_FONT ${ZARNO_NATIVE_BUILD}/font8x8.cpp)
foreach(needed ${ZARNO_WEB_PACK} ${ZARNO_WEB_MODULE} ${ZARNO_WEB_FONT})
  if(NOT EXISTS ${needed})
    message(FATAL_ERROR "${needed} is missing: build the native tree first (make build)")
  endif()
endforeach()
if(NOT EXISTS ${ZARNO_XMP_DIR}/lib/libxmp.a)
  message(FATAL_ERROR "${ZARNO_XMP_DIR}/lib/libxmp.a is missing: make web compiles it (web/build-libxmp.sh)")
endif()

set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_EXECUTABLE_SUFFIX ".js")

file(GLOB WEB_ENGINE_SOURCES CONFIGURE_DEPENDS
  src/timing/*.cpp src/store/*.cpp src/display/*.cpp src/effects/*.cpp src/music/*.cpp src/driver/*.cpp)
list(REMOVE_ITEM WEB_ENGINE_SOURCES ${CMAKE_SOURCE_DIR}/src/driver/main.cpp ${CMAKE_SOURCE_DIR}/src/driver/web_main.cpp)
file(GLOB WEB_PLATFORM_SOURCES CONFIGURE_DEPENDS src/platform/web/*.cpp)
set(WEB_SHARED_PLATFORM_SOURCES)
foreach(shared audio_capture cp437 extended file frame_log platform sound_module)
  list(APPEND WEB_SHARED_PLATFORM_SOURCES src/platform/${shared}.cpp)
endforeach()

add_library(zarno2_web_engine STATIC
  ${WEB_ENGINE_SOURCES} ${WEB_SHARED_PLATFORM_SOURCES} ${WEB_PLATFORM_SOURCES} ${ZARNO_WEB_FONT})
target_include_directories(zarno2_web_engine PUBLIC src ${ZARNO_XMP_DIR}/include)
# The quit of the viewer unwinds the show as an exception, through the waits that Asyncify suspends.
target_compile_options(zarno2_web_engine PUBLIC -std=c++20 -fexceptions)
target_compile_definitions(zarno2_web_engine PUBLIC ZARNO_BUILD_DIR="" ZARNO_SOURCE_DIR="")

set(ZARNO_WEB_LINK_OPTIONS
  -fexceptions -sASYNCIFY -sASYNCIFY_IGNORE_INDIRECT "-sASYNCIFY_IMPORTS=['invoke_*']" -sMODULARIZE -sEXPORT_NAME=createZarno2
  -sENVIRONMENT=web -sEXIT_RUNTIME -sALLOW_MEMORY_GROWTH -sINITIAL_MEMORY=16MB
  -sEXPORTED_RUNTIME_METHODS=FS
  "SHELL:--embed-file ${ZARNO_WEB_PACK}@/zarno2.pak" "SHELL:--embed-file ${ZARNO_WEB_MODULE}@/zarno2.s3m")

# zarno2.js with zarno2.wasm beside it, and zarno2-single.js with the wasm inside.
foreach(variant zarno2 zarno2-single)
  add_executable(${variant} src/driver/web_main.cpp)
  target_link_libraries(${variant} PRIVATE zarno2_web_engine ${ZARNO_XMP_DIR}/lib/libxmp.a)
  target_link_options(${variant} PRIVATE ${ZARNO_WEB_LINK_OPTIONS})
  set_target_properties(${variant} PROPERTIES LINK_DEPENDS "${ZARNO_WEB_PACK};${ZARNO_WEB_MODULE}")
endforeach()
target_link_options(zarno2-single PRIVATE -sSINGLE_FILE)

# The pages: web/index.html with the page's script, loading zarno2.js; zarno2.html with it all inside.
set(WEB_PAGE_PARTS ${CMAKE_SOURCE_DIR}/web/index.html ${CMAKE_SOURCE_DIR}/web/page.js
  ${CMAKE_SOURCE_DIR}/web/ring_worklet.js ${CMAKE_SOURCE_DIR}/web/assemble.cmake)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/index.html
  COMMAND ${CMAKE_COMMAND} -DWEB=${CMAKE_SOURCE_DIR}/web -DOUT=${CMAKE_BINARY_DIR}/index.html
    -P ${CMAKE_SOURCE_DIR}/web/assemble.cmake
  DEPENDS ${WEB_PAGE_PARTS} COMMENT "Writing index.html")
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/zarno2.html
  COMMAND ${CMAKE_COMMAND} -DWEB=${CMAKE_SOURCE_DIR}/web -DOUT=${CMAKE_BINARY_DIR}/zarno2.html
    -DPROGRAM=$<TARGET_FILE:zarno2-single> -P ${CMAKE_SOURCE_DIR}/web/assemble.cmake
  DEPENDS ${WEB_PAGE_PARTS} zarno2-single COMMENT "Writing the self-contained zarno2.html")
add_custom_target(zarno2_pages ALL DEPENDS ${CMAKE_BINARY_DIR}/index.html ${CMAKE_BINARY_DIR}/zarno2.html zarno2)

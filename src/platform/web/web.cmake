# The page: the engine over the viewer's arithmetic, the shared platform, the virtual implementation and the page's own
# (src/platform/web), compiled with Emscripten into zarno2.js and zarno2.wasm, with WebAssembly
# SIMD, and zarno2-scalar.js and zarno2-scalar.wasm, without (index.html loads one of them), and
# into the one self-contained zarno2.html. The pack, the module and the character set
# are made by the tools of a native build of this tree; the libraries are Debian's sources
# compiled for the browser by web/build-libraries.sh.
set(ZARNO_NATIVE_BUILD "${CMAKE_SOURCE_DIR}/build" CACHE PATH "The native build whose tools made the pack, module and font")
set(ZARNO_WEB_LIBRARIES "${CMAKE_BINARY_DIR}/libraries" CACHE PATH "libxmp, libpng and zlib compiled for the browser")

set(ZARNO_WEB_PACK ${ZARNO_NATIVE_BUILD}/zarno2.pak)
set(ZARNO_WEB_MODULE ${ZARNO_NATIVE_BUILD}/zarno2.s3m)
set(ZARNO_WEB_FONT ${ZARNO_NATIVE_BUILD}/font8x8.cpp)
foreach(needed ${ZARNO_WEB_PACK} ${ZARNO_WEB_MODULE} ${ZARNO_WEB_FONT} ${ZARNO_NATIVE_BUILD}/zarno2)
  if(NOT EXISTS ${needed})
    message(FATAL_ERROR "${needed} is missing: build the native tree first (make build)")
  endif()
endforeach()
foreach(library xmp png z)
  if(NOT EXISTS ${ZARNO_WEB_LIBRARIES}/lib/lib${library}.a)
    message(FATAL_ERROR "${ZARNO_WEB_LIBRARIES}/lib/lib${library}.a is missing: make web compiles it (web/build-libraries.sh)")
  endif()
endforeach()

set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_EXECUTABLE_SUFFIX ".js")
# The quit of the viewer unwinds the show as an exception, through the waits that Asyncify suspends.
add_compile_options(-std=c++20 -fexceptions)

file(GLOB VIEW_SOURCES CONFIGURE_DEPENDS src/view/*.cpp)
file(GLOB PLATFORM_SOURCES CONFIGURE_DEPENDS src/platform/*.cpp)
file(GLOB PLATFORM_VIRTUAL_SOURCES CONFIGURE_DEPENDS src/platform/virtual/*.cpp)
file(GLOB PLATFORM_WEB_SOURCES CONFIGURE_DEPENDS src/platform/web/*.cpp)
file(GLOB ENGINE_SOURCES CONFIGURE_DEPENDS
  src/core/*.cpp src/timing/*.cpp src/store/*.cpp src/display/*.cpp src/effects/*.cpp
  src/music/*.cpp src/export/*.cpp src/driver/*.cpp)
list(REMOVE_ITEM ENGINE_SOURCES ${CMAKE_SOURCE_DIR}/src/driver/main.cpp ${CMAKE_SOURCE_DIR}/src/driver/web_main.cpp)

# xmp.h includes emscripten.h inside its extern "C" block, which the C++ parts of it do not survive.
set_source_files_properties(src/platform/sound_kit.cpp PROPERTIES COMPILE_OPTIONS "-include;emscripten.h")
# Clang warns that a 16-bit count never passes the block's limit of 65,536 KB: true, and harmless.
set_source_files_properties(src/platform/extended.cpp PROPERTIES COMPILE_OPTIONS "-Wno-tautological-constant-out-of-range-compare")

set(ZARNO_WEB_LINK_OPTIONS
  # The waits are reached through the services' tables of functions, so indirect calls unwind;
  # the C++ library, the exports and the libraries never wait, and are left as they are.
  -fexceptions -sASYNCIFY
  "-sASYNCIFY_REMOVE=['std::*','zarno::exports::*','xmp_*','libxmp_*','depack_*','get_*','hio_*','png_*','deflate*']"
  "-sASYNCIFY_IMPORTS=['zarno_sleep']"
  -sMODULARIZE -sEXPORT_NAME=createZarno2 -sENVIRONMENT=web -sEXIT_RUNTIME -sALLOW_MEMORY_GROWTH
  -sINITIAL_MEMORY=16MB -sEXPORTED_RUNTIME_METHODS=FS,callMain,UTF8ToString
  "SHELL:--embed-file ${ZARNO_WEB_PACK}@/zarno2.pak" "SHELL:--embed-file ${ZARNO_WEB_MODULE}@/zarno2.s3m")

# The program in one flavour, compiled with the flags given: the engine over the viewer's
# arithmetic, the shared platform, the virtual implementation and the page's own; NAME.js with
# NAME.wasm beside it, and the code as text for the one-file page: NAME.wasm.b64, or with
# GZIP NAME.wasm.gz.b64.
function(zarno_web_program name)
  cmake_parse_arguments(PARSE_ARGV 1 web "GZIP" "" "")
  set(flags ${web_UNPARSED_ARGUMENTS})
  add_library(${name}_view STATIC ${VIEW_SOURCES})
  target_include_directories(${name}_view PUBLIC src)
  target_compile_options(${name}_view PUBLIC ${flags})

  add_library(${name}_platform STATIC ${PLATFORM_SOURCES} ${ZARNO_WEB_FONT})
  target_include_directories(${name}_platform PUBLIC src ${ZARNO_WEB_LIBRARIES}/include)
  target_link_libraries(${name}_platform PUBLIC ${name}_view ${ZARNO_WEB_LIBRARIES}/lib/libxmp.a)

  add_library(${name}_platform_virtual STATIC ${PLATFORM_VIRTUAL_SOURCES})
  target_link_libraries(${name}_platform_virtual PUBLIC ${name}_platform)
  add_library(${name}_platform_web STATIC ${PLATFORM_WEB_SOURCES})
  target_link_libraries(${name}_platform_web PUBLIC ${name}_platform)

  add_library(${name}_engine STATIC ${ENGINE_SOURCES})
  target_link_libraries(${name}_engine PUBLIC ${name}_platform
    ${ZARNO_WEB_LIBRARIES}/lib/libpng.a ${ZARNO_WEB_LIBRARIES}/lib/libz.a)
  target_compile_definitions(${name}_engine PUBLIC ZARNO_VERSION="${PROJECT_VERSION}" ZARNO_RELEASE_DATE="${ZARNO_RELEASE_DATE}")

  add_executable(${name} src/driver/web_main.cpp)
  target_link_libraries(${name} PRIVATE ${name}_engine ${name}_platform_web ${name}_platform_virtual)
  target_link_options(${name} PRIVATE ${ZARNO_WEB_LINK_OPTIONS} ${flags})
  set_target_properties(${name} PROPERTIES LINK_DEPENDS "${ZARNO_WEB_PACK};${ZARNO_WEB_MODULE}")

  set(wasm ${CMAKE_BINARY_DIR}/${name}.wasm)
  if(web_GZIP)
    set(text ${wasm}.gz.b64)
    set(encode "gzip -9 -n < '${wasm}' | base64 -w 0")
  else()
    set(text ${wasm}.b64)
    set(encode "base64 -w 0 < '${wasm}'")
  endif()
  add_custom_command(OUTPUT ${text}
    COMMAND sh -c "${encode} > '${text}.tmp' && mv '${text}.tmp' '${text}'"
    DEPENDS ${name} COMMENT "Writing ${name}'s code as text" VERBATIM)
  add_custom_target(${name}_text DEPENDS ${text})
  set(${name}_TEXT ${text} PARENT_SCOPE)
endfunction()

# With WebAssembly SIMD, for the vector blurs (and the loops the compiler vectorises): the page
# loads it where the browser validates a SIMD module. Without, the floor for the others.
zarno_web_program(zarno2 GZIP -msimd128)
zarno_web_program(zarno2-scalar)

# What the page shows before the program runs: the show's length, its scenes and the poster,
# from a headless run of the native program.
set(ZARNO_SHOW_FACTS ${CMAKE_BINARY_DIR}/show_facts.json)
add_custom_command(OUTPUT ${ZARNO_SHOW_FACTS}
  COMMAND ${CMAKE_COMMAND} -DPROGRAM=${ZARNO_NATIVE_BUILD}/zarno2 -DWORK=${CMAKE_BINARY_DIR}/show_facts
    -DOUT=${ZARNO_SHOW_FACTS} -P ${CMAKE_SOURCE_DIR}/web/show_facts.cmake
  DEPENDS ${ZARNO_NATIVE_BUILD}/zarno2 ${ZARNO_WEB_PACK} ${CMAKE_SOURCE_DIR}/web/show_facts.cmake
  COMMENT "Taking the show's scenes and poster from the native program")

# The pages: web/index.html with the page's script, loading zarno2.js or zarno2-scalar.js;
# zarno2.html with both inside.
set(WEB_PAGE_PARTS ${CMAKE_SOURCE_DIR}/web/index.html ${CMAKE_SOURCE_DIR}/web/page.js
  ${CMAKE_SOURCE_DIR}/web/ring_worklet.js ${CMAKE_SOURCE_DIR}/web/assemble.cmake ${ZARNO_SHOW_FACTS})
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/index.html
  COMMAND ${CMAKE_COMMAND} -DWEB=${CMAKE_SOURCE_DIR}/web -DFACTS=${ZARNO_SHOW_FACTS}
    -DOUT=${CMAKE_BINARY_DIR}/index.html -P ${CMAKE_SOURCE_DIR}/web/assemble.cmake
  DEPENDS ${WEB_PAGE_PARTS} COMMENT "Writing index.html")
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/zarno2.html
  COMMAND ${CMAKE_COMMAND} -DWEB=${CMAKE_SOURCE_DIR}/web -DFACTS=${ZARNO_SHOW_FACTS}
    -DOUT=${CMAKE_BINARY_DIR}/zarno2.html -DPROGRAMS=zarno2,zarno2-scalar -DBUILD=${CMAKE_BINARY_DIR}
    -P ${CMAKE_SOURCE_DIR}/web/assemble.cmake
  DEPENDS ${WEB_PAGE_PARTS} zarno2 zarno2-scalar ${zarno2_TEXT} ${zarno2-scalar_TEXT}
  COMMENT "Writing the self-contained zarno2.html")
add_custom_target(zarno2_pages ALL DEPENDS ${CMAKE_BINARY_DIR}/index.html ${CMAKE_BINARY_DIR}/zarno2.html zarno2
  zarno2-scalar)

include(tests/web/blur_tests.cmake)

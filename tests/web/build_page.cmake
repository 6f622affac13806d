# Brings the web build up to date before the browser tests, as `make web` left it configured:
#   cmake -DWEB_BUILD=DIR -P build_page.cmake
# Without a configured web build it fails at once with the way to make one.
if(NOT EXISTS "${WEB_BUILD}/CMakeCache.txt")
  message(FATAL_ERROR "build-web is missing: run make web (no ${WEB_BUILD}/CMakeCache.txt)")
endif()
# As the Makefile runs emcc: optimised calls need node-acorn, and node must not offer fetch.
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs NODE_OPTIONS=--no-experimental-fetch
          ${CMAKE_COMMAND} --build "${WEB_BUILD}"
  RESULT_VARIABLE built)
if(NOT built EQUAL 0)
  message(FATAL_ERROR "build-web could not be brought up to date: run make web")
endif()

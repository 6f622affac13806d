# The blurs' exactness tests compiled for the browser, once per flavour of the page's program:
# NAME.html runs the variants' tests on the adversarial pictures and on every input of the whole
# show, with the pack inside; tests/web/browser_test.cpp opens them in the browsers. Included by
# the web build (src/platform/web/web.cmake) after the programs' libraries.
set(ZARNO_GTEST_SOURCE /usr/src/googletest/googletest)
if(NOT EXISTS ${ZARNO_GTEST_SOURCE}/src/gtest-all.cc)
  message(FATAL_ERROR "GoogleTest's source is missing (${ZARNO_GTEST_SOURCE}): make deps installs libgtest-dev")
endif()

function(zarno_web_blur_tests name program)
  add_executable(${name} tests/display/blur_test.cpp tests/driver/blur_show_test.cpp tests/support/engine.cpp
    tests/web/page_processes.cpp ${ZARNO_GTEST_SOURCE}/src/gtest-all.cc ${ZARNO_GTEST_SOURCE}/src/gtest_main.cc)
  target_include_directories(${name} PRIVATE tests ${ZARNO_GTEST_SOURCE}/include ${ZARNO_GTEST_SOURCE})
  # The pack is read where the native tests find it in the build directory: at the root here.
  target_compile_definitions(${name} PRIVATE ZARNO_BUILD_DIR="" GTEST_HAS_PTHREAD=0)
  target_link_libraries(${name} PRIVATE ${program}_engine ${program}_platform_virtual)
  set_target_properties(${name} PROPERTIES SUFFIX ".html" LINK_DEPENDS "${ZARNO_WEB_PACK};${CMAKE_SOURCE_DIR}/tests/web/test_page.html")
  target_link_options(${name} PRIVATE -fexceptions -sENVIRONMENT=web -sEXIT_RUNTIME -sALLOW_MEMORY_GROWTH -sSINGLE_FILE -sMINIFY_HTML=0
    "SHELL:--shell-file ${CMAKE_SOURCE_DIR}/tests/web/test_page.html" "SHELL:--embed-file ${ZARNO_WEB_PACK}@/zarno2.pak")
endfunction()

zarno_web_blur_tests(blur_tests zarno2)
zarno_web_blur_tests(blur_tests-scalar zarno2-scalar)

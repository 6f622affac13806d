# Writes a page from web/index.html:
#   cmake -DWEB=<web folder> -DFACTS=<show_facts.json> -DOUT=<page> [-DPROGRAMS=<name>,<name> -DBUILD=<web build>] -P assemble.cmake
# Without PROGRAMS the page loads NAME.js and NAME.wasm from beside it. With them every program
# is inside the page as text: its script, id NAME, and its code in base64, id NAME-code, from
# NAME.wasm.gz.b64 (gzipped) or NAME.wasm.b64.
file(READ ${WEB}/index.html page)
file(READ ${WEB}/page.js script)
file(READ ${WEB}/ring_worklet.js worklet)
file(READ ${FACTS} facts)

# A text that goes inside a script element must not end it early.
function(check_inside what text)
  string(TOLOWER "${text}" lower)
  foreach(ending "</script" "<!--")
    string(FIND "${lower}" "${ending}" at)
    if(NOT at EQUAL -1)
      message(FATAL_ERROR "the ${what} text holds ${ending} and cannot go inside the page")
    endif()
  endforeach()
endfunction()

check_inside(script "${script}")
check_inside(worklet "${worklet}")
check_inside(facts "${facts}")
set(program_tags "")
if(PROGRAMS)
  string(REPLACE "," ";" names "${PROGRAMS}")
  foreach(name ${names})
    file(READ ${BUILD}/${name}.js program)
    check_inside(${name}.js "${program}")
    if(EXISTS ${BUILD}/${name}.wasm.gz.b64)
      file(READ ${BUILD}/${name}.wasm.gz.b64 code)
      set(encoding " data-encoding=\"gzip\"")
    else()
      file(READ ${BUILD}/${name}.wasm.b64 code)
      set(encoding "")
    endif()
    string(APPEND program_tags "<script type=\"text/plain\" id=\"${name}\">\n${program}\n</script>\n"
      "<script type=\"text/plain\" id=\"${name}-code\"${encoding}>\n${code}\n</script>\n")
  endforeach()
endif()
string(REPLACE "<!-- ring worklet -->" "${worklet}" page "${page}")
string(REPLACE "<!-- show facts -->" "${facts}" page "${page}")
string(REPLACE "<!-- page script -->" "${script}" page "${page}")
string(REPLACE "<!-- program -->" "${program_tags}" page "${page}")
file(WRITE ${OUT}.tmp "${page}")
file(RENAME ${OUT}.tmp ${OUT})

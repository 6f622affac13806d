# Installs one program into bin/, stripped as Debian strips when the install strips, with a file
# appended behind it when ZARNO_APPEND names one (zarno2 carries its pack there). Stripping the
# finished file would cut the pack off, so the strip comes first.
# Set by the caller: ZARNO_NAME, ZARNO_FILE, ZARNO_APPEND, ZARNO_STRIP, ZARNO_BINDIR.
set(dir "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${ZARNO_BINDIR}")
set(program "${dir}/${ZARNO_NAME}")
set(part "${dir}/.${ZARNO_NAME}.part")
set(whole "${dir}/.${ZARNO_NAME}.whole")
message(STATUS "Installing: ${program}")
file(MAKE_DIRECTORY "${dir}")
file(COPY_FILE "${ZARNO_FILE}" "${part}")
if(CMAKE_INSTALL_DO_STRIP)
  execute_process(COMMAND "${ZARNO_STRIP}" --remove-section=.comment --remove-section=.note "${part}"
    RESULT_VARIABLE failed)
  if(failed)
    file(REMOVE "${part}")
    message(FATAL_ERROR "cannot strip ${part}")
  endif()
endif()
execute_process(COMMAND cat "${part}" ${ZARNO_APPEND} OUTPUT_FILE "${whole}" RESULT_VARIABLE failed)
file(REMOVE "${part}")
if(failed)
  file(REMOVE "${whole}")
  message(FATAL_ERROR "cannot write ${program}")
endif()
file(CHMOD "${whole}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
  WORLD_READ WORLD_EXECUTE)
file(RENAME "${whole}" "${program}")
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${program}")

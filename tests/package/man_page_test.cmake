# man renders the manual page without a warning, with its name line and the version.
execute_process(COMMAND ${CMAKE_COMMAND} -E env MANWIDTH=80 MAN_KEEP_FORMATTING= LC_ALL=C.UTF-8
    ${MAN} --warnings -l ${PAGE}
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0 OR NOT err STREQUAL "")
  message(FATAL_ERROR "man -l ${PAGE} exited with ${status}:\n${err}")
endif()
# Plain text: no overstriking for bold.
string(ASCII 8 backspace)
string(REGEX REPLACE ".${backspace}" "" text "${out}")
if(NOT text MATCHES "\nNAME\n +${NAME} +- ")
  message(FATAL_ERROR "man -l ${PAGE} shows no name line:\n${text}")
endif()
foreach(want "SYNOPSIS" "DESCRIPTION" "EXIT STATUS" "SEE ALSO"
             "Lensora Pro ${VERSION}" "--help")
  string(FIND "${text}" "${want}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "man -l ${PAGE} shows no '${want}':\n${text}")
  endif()
endforeach()

# Installs the build tree under a temporary root as the package does (prefix /usr) and checks the
# exact list of files, that the installed programs answer --help and --version on standard
# output with status 0, and the package's dependency fields.
function(fail)
  string(JOIN "" message ${ARGN})
  message(FATAL_ERROR "${message}")
endfunction()

file(REMOVE_RECURSE ${STAGE})
set(ENV{DESTDIR} ${STAGE})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix /usr
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  fail("cmake --install failed (${status}):\n${out}${err}")
endif()

# The files, relative to the root.
set(expected
  usr/bin/lensora
  usr/bin/lensora-picture
  usr/share/applications/lensora.desktop
  usr/share/icons/hicolor/scalable/apps/lensora.svg
  usr/share/man/man1/lensora.1.gz
  usr/share/man/man1/lensora-picture.1.gz
  usr/share/metainfo/org.lensora.LensoraPro.metainfo.xml)
foreach(size 16 22 24 32 48 64 128 256)
  list(APPEND expected usr/share/icons/hicolor/${size}x${size}/apps/lensora.png)
endforeach()
foreach(lang English1252 Japanese932 Chinese936 Chinese950 Korean949 Russian1251 Spanish1252)
  list(APPEND expected usr/share/lensora/${lang}.ini)
endforeach()
# The manual with every file of the help folder.
file(GLOB_RECURSE help RELATIVE ${SOURCE_DIR}/help ${SOURCE_DIR}/help/*)
foreach(file IN LISTS help)
  list(APPEND expected usr/share/lensora/help/${file})
endforeach()
list(SORT expected)
file(GLOB_RECURSE installed RELATIVE ${STAGE} ${STAGE}/*)
list(SORT installed)
if(NOT installed STREQUAL expected)
  string(REPLACE ";" "\n  " got "${installed}")
  string(REPLACE ";" "\n  " want "${expected}")
  fail("installed files differ\ngot:\n  ${got}\nexpected:\n  ${want}")
endif()

# Each installed icon has the size of its folder.
foreach(size 16 22 24 32 48 64 128 256)
  file(READ ${STAGE}/usr/share/icons/hicolor/${size}x${size}/apps/lensora.png header
    LIMIT 24 HEX)
  string(SUBSTRING "${header}" 32 16 dimensions)
  math(EXPR hex_size "${size}" OUTPUT_FORMAT HEXADECIMAL)
  string(REPLACE "0x" "" hex_size "${hex_size}")
  string(LENGTH "${hex_size}" length)
  math(EXPR pad "8 - ${length}")
  string(REPEAT "0" ${pad} zeros)
  if(NOT dimensions STREQUAL "${zeros}${hex_size}${zeros}${hex_size}")
    fail("the ${size}x${size} icon is not ${size} x ${size} pixels (header ${header})")
  endif()
endforeach()

# --version and --help of the installed programs.
function(expect_output program argument want_prefix)
  execute_process(COMMAND ${STAGE}/usr/bin/${program} ${argument}
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    fail("${program} ${argument} exited with ${status}: ${err}")
  endif()
  if(NOT err STREQUAL "")
    fail("${program} ${argument} wrote on standard error: ${err}")
  endif()
  string(FIND "${out}" "${want_prefix}" at)
  if(NOT at EQUAL 0)
    fail("${program} ${argument} printed\n${out}\ninstead of\n${want_prefix}")
  endif()
endfunction()
expect_output(lensora --version "lensora ${VERSION}\n")
expect_output(lensora --help "usage: lensora [FILE]\n       lensora --help\n       lensora --version\n")
expect_output(lensora-picture --help "usage: lensora-picture info FILE\n")
execute_process(COMMAND ${STAGE}/usr/bin/lensora --version OUTPUT_VARIABLE out)
if(NOT out STREQUAL "lensora ${VERSION}\n")
  fail("lensora --version printed more than its version: ${out}")
endif()

# The package's fields: its name and version, the libraries from dpkg-shlibdeps, the GStreamer
# plug-ins loaded at run time.
include(${BUILD_DIR}/CPackConfig.cmake)
if(NOT CPACK_GENERATOR STREQUAL "DEB" OR NOT CPACK_PACKAGE_NAME STREQUAL "lensora"
   OR NOT CPACK_PACKAGE_VERSION STREQUAL VERSION
   OR NOT CPACK_DEBIAN_FILE_NAME STREQUAL "DEB-DEFAULT")
  fail("the package is not lensora_${VERSION}_amd64.deb: ${CPACK_GENERATOR} "
       "${CPACK_PACKAGE_NAME} ${CPACK_PACKAGE_VERSION} ${CPACK_DEBIAN_FILE_NAME}")
endif()
if(NOT CPACK_DEBIAN_PACKAGE_SHLIBDEPS)
  fail("the package's library dependencies are not computed by dpkg-shlibdeps")
endif()
set(fields "${CPACK_DEBIAN_PACKAGE_DEPENDS}, ${CPACK_DEBIAN_PACKAGE_RECOMMENDS}")
foreach(plugins gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-libav)
  if(NOT fields MATCHES "(^|, )${plugins}(,|$)")
    fail("${plugins} is neither a dependency nor a recommendation: ${fields}")
  endif()
endforeach()
file(REMOVE_RECURSE ${STAGE})

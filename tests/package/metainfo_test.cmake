# The AppStream metainfo passes appstreamcli's validation, names the desktop entry, the version
# of this build with its release notes, and the picture types of the desktop entry.
execute_process(COMMAND ${APPSTREAMCLI} validate --no-net --pedantic ${METAINFO}
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "appstreamcli validate failed (${status}):\n${out}${err}")
endif()
file(READ ${METAINFO} metainfo)
foreach(want "<id>org.lensora.LensoraPro</id>"
             "<launchable type=\"desktop-id\">lensora.desktop</launchable>"
             "<release version=\"${VERSION}\"" "<content_rating type=\"oars-1.1\"/>"
             "<mediatype>image/jpeg</mediatype>" "<mediatype>image/bmp</mediatype>"
             "<screenshot type=\"default\">")
  string(FIND "${metainfo}" "${want}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the metainfo has no ${want}")
  endif()
endforeach()
file(READ ${DESKTOP} desktop)
if(NOT desktop MATCHES "\nMimeType=image/jpeg;image/bmp;\n")
  message(FATAL_ERROR "the desktop entry's picture types differ from the metainfo's")
endif()

# The Debian package: `cmake --build build/release --target package` writes
# lensora_<version>_amd64.deb. The libraries the programs link come from dpkg-shlibdeps; the
# GStreamer plug-ins (decoders, camera source, converters) are loaded at run time, so they are
# named here (the Qt SVG icon engine comes with libqt6svg6, which the program links).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME lensora)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Lensora Pro developers")
set(CPACK_PACKAGE_CONTACT "Lensora Pro developers <packages@lensora.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "picture library, measurements and clip player for a USB microscope camera")
set(CPACK_PACKAGE_DESCRIPTION
  "Lensora Pro imports the pictures and clips of a handheld USB microscope camera, keeps them in
a picture library and measures lengths, circles, areas and angles on a picture with a
calibration for the magnification in use. lensora-picture converts and edits the pictures
from the command line.")
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "gstreamer1.0-plugins-base, gstreamer1.0-plugins-good")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "gstreamer1.0-libav")
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
include(CPack)

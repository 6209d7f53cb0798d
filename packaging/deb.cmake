# The Debian package, made by CPack from the install rules:
#
#   cmake --build build --target package      (writes build/quorvel-recorder_<version>_<arch>.deb)
#
# It installs under /usr, whatever prefix the build was configured with; the
# launcher is written for the prefix installed to, and the program finds its
# module relative to itself, so the same build serves both.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quorvel-recorder)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Quorvel")
set(CPACK_PACKAGE_CONTACT "Quorvel Audio Recorder developers <${QUORVEL_SUPPORT}>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "small desktop audio recorder for WAV, WMA and MP3")
set(CPACK_PACKAGE_DESCRIPTION [=[
Quorvel Audio Recorder records from any input of the desktop's sound server
(PulseAudio or PipeWire), the monitors of its outputs included, in one
compact window: pick a device and its input, choose WAV (8 or 16 bit, mono
or stereo, 8000 to 44100 Hz), WMA (an encoding profile) or MP3 (8 to 320
kbit/s), and start and stop recording. Recordings go to the home folder,
and a recording cut short by a crash still plays.]=])
# The install scripts see the package's prefix (/usr) as the install prefix
# and stage the files under DESTDIR, so that the launcher names /usr paths.
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_SET_DESTDIR ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)

set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${QUORVEL_HOMEPAGE}")
# Libraries the program and its module link come from dpkg-shlibdeps; what
# they load by name is listed here: Qt's X11 platform plugin, the fonts that
# the window's serif text resolves to. Wayland sessions and opening the help
# page and links use the rest.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, fonts-liberation2")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland, xdg-utils, pulseaudio | pipewire-pulse")

# Debian's documentation files: the copyright note and the changelog.
set(deb_doc ${CMAKE_CURRENT_BINARY_DIR}/deb)
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/deb/changelog.in ${deb_doc}/changelog @ONLY)
add_custom_command(OUTPUT ${deb_doc}/changelog.gz
  COMMAND ${GZIP} -9nkf changelog
  DEPENDS ${deb_doc}/changelog
  WORKING_DIRECTORY ${deb_doc}
  VERBATIM)
add_custom_target(deb_changelog ALL DEPENDS ${deb_doc}/changelog.gz)
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/deb/copyright ${deb_doc}/changelog.gz
  DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/quorvel-recorder)

include(CPack)

# What a player installs: the install rules of the Linux and the Windows build, and the packages
# CPack makes of them (scripts/package makes both).
#
# Linux, as a Debian system lays it out (cmake --install build/default --prefix P):
#   P/bin/freeplay                     the program; it finds the plugin in ../lib/quelmara/
#   P/lib/quelmara/Quelmara.so          the plugin library
#   P/share/doc/quelmara-freeplay/README.md   the players' page (docs/players.md)
#   P/share/applications/quelmara-freeplay.desktop, P/share/icons/hicolor/scalable/apps/quelmara-freeplay.svg
# Windows, one folder as the zip unpacks it: freeplay.exe and Quelmara.dll side by side, with the
# players' page as README.txt.
# The players' page is the one doc a player gets, from one source for both; it reads as plain text
# as well as Markdown. The developers' README is not installed.
# The par data is compiled into freeplay: there is no data file to install.

set(QUELMARA_PACKAGE_NAME quelmara-freeplay)
# Installing (and CPack, which installs) builds nothing itself: scripts/package builds freeplay
# and the plugin first, and the tests and benchmarks are left out of it.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
set(QUELMARA_PLAYERS_PAGE "${PROJECT_SOURCE_DIR}/docs/players.md")
# The icon of the program, the page's and the desktop's.
set(QUELMARA_ICON "${PROJECT_SOURCE_DIR}/sandbox/page/favicon.svg")

if(WIN32)
  install(TARGETS freeplay RUNTIME DESTINATION .)
  # The DLL alone: its import library is for linking, which nothing of a player's does.
  install(TARGETS Quelmara RUNTIME DESTINATION . ARCHIVE DESTINATION lib EXCLUDE_FROM_ALL)
  install(FILES "${QUELMARA_PLAYERS_PAGE}" DESTINATION . RENAME README.txt)
else()
  include(GNUInstallDirs)
  install(TARGETS freeplay RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  # The plugin is loaded by file name, never linked: it is a private library of the program's.
  install(TARGETS Quelmara LIBRARY DESTINATION lib/quelmara)
  install(FILES "${QUELMARA_PLAYERS_PAGE}" DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${QUELMARA_PACKAGE_NAME}
          RENAME README.md)
  install(FILES "${PROJECT_SOURCE_DIR}/cmake/quelmara-freeplay.desktop"
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/applications)
  install(FILES "${QUELMARA_ICON}" DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/scalable/apps
          RENAME ${QUELMARA_PACKAGE_NAME}.svg)
endif()

set(CPACK_PACKAGE_NAME ${QUELMARA_PACKAGE_NAME})
set(CPACK_PACKAGE_VENDOR "Quelmara")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Mid-air car orientation trainer, played without the game")
set(CPACK_PACKAGE_DESCRIPTION
    "freeplay plays the Quelmara training, a car-football plugin that trains mid-air car orientation, without the game: the plugin loaded into a simulated host, in a window or headless, with a round history and coaching against par.")
set(CPACK_PACKAGE_CONTACT "Quelmara developers <quelmara@localhost>")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY "${CMAKE_BINARY_DIR}/packages")
if(WIN32)
  set(CPACK_GENERATOR ZIP)
  # Named here for the zip's test as well (tests/windows/).
  set(QUELMARA_WINDOWS_ZIP "${CPACK_PACKAGE_DIRECTORY}/Quelmara-${PROJECT_VERSION}-win64.zip")
  get_filename_component(CPACK_PACKAGE_FILE_NAME "${QUELMARA_WINDOWS_ZIP}" NAME_WLE)
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE amd64)
  set(CPACK_DEBIAN_PACKAGE_SECTION games)
  # The runtime libraries by Debian's package names, as dpkg-shlibdeps finds them for the two
  # files; Mesa's drivers, which the window needs on a machine without a vendor's OpenGL, and the
  # report's font are no linked libraries.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libgl1-mesa-dri, fonts-dejavu-core")
endif()
include(CPack)

# This build's transport to a board server (board_transport.h), for the folder's CMakeLists.txt to
# include: the sources that speak HTTP here and what they link.
#   QUELMARA_BOARD_TRANSPORT_SOURCES    the transport's sources, as full paths
#   QUELMARA_BOARD_TRANSPORT_LIBRARIES  what they link, privately
# The browser build's fetch() is the page's own, through EM_JS: it needs no link option.
set(here ${CMAKE_CURRENT_LIST_DIR})
if(EMSCRIPTEN)
  set(QUELMARA_BOARD_TRANSPORT_SOURCES ${here}/web_board_transport.cpp)
  set(QUELMARA_BOARD_TRANSPORT_LIBRARIES quelmara_plugin_headers)
elseif(WIN32)
  set(QUELMARA_BOARD_TRANSPORT_SOURCES ${here}/windows_board_transport.cpp ${here}/winhttp_session.cpp
    ${here}/threaded_board_transport.cpp)
  set(QUELMARA_BOARD_TRANSPORT_LIBRARIES quelmara_sandbox_common winhttp)
else()
  # Debian builds cpp-httplib as a shared library, its header declaring what the library defines.
  # Found once for the whole build: the board server (board/) speaks through it too.
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET GLOBAL cpp-httplib)
  set(QUELMARA_BOARD_TRANSPORT_SOURCES ${here}/httplib_board_transport.cpp ${here}/threaded_board_transport.cpp)
  set(QUELMARA_BOARD_TRANSPORT_LIBRARIES PkgConfig::HTTPLIB quelmara_sandbox_common)
endif()
unset(here)

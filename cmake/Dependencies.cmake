# Third-party pieces, all from the distribution's packages: linked from the system on Linux, and
# for the builds that cannot link the system's libraries (Windows, the browser) the header-only
# ones from the Linux system's headers and the rest compiled from their Debian sources.

# Whether the programs run work on threads of their own (the history's writer, the Progress
# window's reader). The browser build has none, so that a plain static file server can serve its
# page; that work then runs on the calling thread.
if(EMSCRIPTEN)
  set(quelmara_threads_default OFF)
else()
  set(quelmara_threads_default ON)
endif()
option(QUELMARA_THREADS "Run the history's writing and reading on threads of their own" ${quelmara_threads_default})
if(QUELMARA_THREADS)
  find_package(Threads REQUIRED)
endif()

# The header-only libraries from the Linux system's headers, each through a folder that holds
# nothing else of them than a link to the library's own header folder, and Dear ImGui compiled
# from the sources of the version the Linux build uses (scripts/fetch-imgui-source puts Debian's
# imgui 1.86 source package there).
function(quelmara_dependencies_from_sources)
  function(quelmara_system_headers target folder)
    set(dir "${CMAKE_BINARY_DIR}/third_party/${target}-include")
    file(MAKE_DIRECTORY "${dir}")
    if(NOT EXISTS "${dir}/${folder}")
      file(CREATE_LINK "/usr/include/${folder}" "${dir}/${folder}" SYMBOLIC)
    endif()
    add_library(${target} INTERFACE)
    target_include_directories(${target} SYSTEM INTERFACE "${dir}")
  endfunction()

  # {fmt}, header-only.
  quelmara_system_headers(fmt_header_only fmt)
  target_compile_definitions(fmt_header_only INTERFACE FMT_HEADER_ONLY=1)
  add_library(fmt::fmt-header-only ALIAS fmt_header_only)
  # CLI11: freeplay's command line.
  quelmara_system_headers(cli11_header_only CLI)
  add_library(CLI11::CLI11 ALIAS cli11_header_only)
  # tl::expected (libexpected-dev): the host's and the sandbox's failures.
  quelmara_system_headers(expected_header_only tl)
  add_library(tl::expected ALIAS expected_header_only)
  # nlohmann/json (nlohmann-json3-dev): the board's answers and requests.
  quelmara_system_headers(nlohmann_json_header_only nlohmann)
  add_library(nlohmann_json::nlohmann_json ALIAS nlohmann_json_header_only)

  set(QUELMARA_IMGUI_SOURCE_DIR "${PROJECT_SOURCE_DIR}/build/third_party/imgui-1.86+ds" CACHE PATH
      "Dear ImGui 1.86 sources")
  if(NOT EXISTS "${QUELMARA_IMGUI_SOURCE_DIR}/imgui.cpp")
    message(FATAL_ERROR "Dear ImGui sources not found in ${QUELMARA_IMGUI_SOURCE_DIR}; run scripts/fetch-imgui-source")
  endif()
  add_library(imgui_static STATIC
    ${QUELMARA_IMGUI_SOURCE_DIR}/imgui.cpp
    ${QUELMARA_IMGUI_SOURCE_DIR}/imgui_draw.cpp
    ${QUELMARA_IMGUI_SOURCE_DIR}/imgui_widgets.cpp
    ${QUELMARA_IMGUI_SOURCE_DIR}/imgui_tables.cpp)
  target_include_directories(imgui_static SYSTEM PUBLIC ${QUELMARA_IMGUI_SOURCE_DIR})
  target_compile_options(imgui_static PRIVATE -ffp-contract=off)
  # Third-party code: its warnings are not ours to make errors of.
  set_target_properties(imgui_static PROPERTIES COMPILE_WARNING_AS_ERROR OFF)

  # stb's PNG writer (libstb-dev's header), for the window's screenshots in the browser and Windows
  # builds, compiled from its header there (sandbox/window/stb_image_write.cpp).
  quelmara_system_headers(stb_headers stb)
endfunction()

# SDL 2 for the Windows build's window: the version the Linux build links, built from Debian's
# source package with MinGW-w64 by scripts/fetch-sdl2-source, static, with its CMake package.
if(WIN32)
  set(QUELMARA_SDL2_WINDOWS_DIR "${PROJECT_SOURCE_DIR}/build/third_party/sdl2-2.26.5-mingw" CACHE PATH
      "SDL 2.26.5 built for Windows")
  if(NOT EXISTS "${QUELMARA_SDL2_WINDOWS_DIR}/lib/cmake/SDL2/SDL2Config.cmake")
    message(FATAL_ERROR "SDL 2 for Windows not found in ${QUELMARA_SDL2_WINDOWS_DIR}; run scripts/fetch-sdl2-source")
  endif()
endif()

if(WIN32 OR EMSCRIPTEN)
  quelmara_dependencies_from_sources()
else()
  find_package(fmt CONFIG REQUIRED)
  # CLI11 (libcli11-dev), header-only: freeplay's command line.
  find_package(CLI11 CONFIG REQUIRED)
  # tl::expected (libexpected-dev), header-only: the host's and the sandbox's failures.
  find_package(tl-expected CONFIG REQUIRED)
  # nlohmann/json (nlohmann-json3-dev), header-only: the board's JSON, in the client and the server.
  find_package(nlohmann_json CONFIG REQUIRED)

  # Dear ImGui ships as a static, position-independent archive (libimgui-dev).
  find_path(IMGUI_INCLUDE_DIR imgui.h PATH_SUFFIXES imgui REQUIRED)
  find_library(IMGUI_LIBRARY NAMES libimgui.a imgui REQUIRED)
  # Its font code comes from the system's stb (libstb-dev), linked statically as well.
  find_library(STB_LIBRARY NAMES libstb.a stb REQUIRED)
  add_library(imgui_static STATIC IMPORTED GLOBAL)
  set_target_properties(imgui_static PROPERTIES
    IMPORTED_LOCATION "${IMGUI_LIBRARY}"
    INTERFACE_INCLUDE_DIRECTORIES "${IMGUI_INCLUDE_DIR}"
    INTERFACE_LINK_LIBRARIES "${STB_LIBRARY};m")
endif()

# SQLite, for the round history: the system's where there is one, else compiled from its
# amalgamation (cmake/SqliteSource.cmake). QUELMARA_SQLITE names the target the history links.
if(WIN32 OR EMSCRIPTEN)
  set(quelmara_sqlite_from_source_default ON)
else()
  find_package(SQLite3 QUIET)
  if(SQLite3_FOUND)
    set(quelmara_sqlite_from_source_default OFF)
  else()
    set(quelmara_sqlite_from_source_default ON)
  endif()
endif()
option(QUELMARA_SQLITE_FROM_SOURCE "Compile SQLite from its amalgamation (scripts/fetch-sqlite-source) rather than link the system's"
       ${quelmara_sqlite_from_source_default})
if(QUELMARA_SQLITE_FROM_SOURCE)
  include(${CMAKE_CURRENT_LIST_DIR}/SqliteSource.cmake)
  set(QUELMARA_SQLITE quelmara_sqlite)
else()
  find_package(SQLite3 REQUIRED)
  set(QUELMARA_SQLITE SQLite::SQLite3)
endif()

# Third-party pieces, all from the distribution's packages.
find_package(Threads REQUIRED)

if(NOT WIN32)
  find_package(fmt CONFIG REQUIRED)
  # CLI11 (libcli11-dev), header-only: freeplay's command line.
  find_package(CLI11 CONFIG REQUIRED)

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
else()
  # Windows: the header-only libraries from the Linux system's headers, each through a folder
  # that holds nothing else of them than a link to the library's own header folder.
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

  # Dear ImGui compiled from the sources of the version the Linux build uses
  # (scripts/fetch-imgui-source puts Debian's imgui 1.86 source package there).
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
endif()

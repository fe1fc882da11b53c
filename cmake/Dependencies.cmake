# Third-party pieces, all from the distribution's packages.
find_package(fmt CONFIG REQUIRED)
find_package(Threads REQUIRED)

# Dear ImGui ships as a static, position-independent archive (libimgui-dev).
find_path(IMGUI_INCLUDE_DIR imgui.h PATH_SUFFIXES imgui REQUIRED)
find_library(IMGUI_LIBRARY NAMES libimgui.a imgui REQUIRED)
add_library(imgui_static STATIC IMPORTED GLOBAL)
# Its font code comes from the system's stb (libstb-dev), linked statically as well.
find_library(STB_LIBRARY NAMES libstb.a stb REQUIRED)
set_target_properties(imgui_static PROPERTIES
  IMPORTED_LOCATION "${IMGUI_LIBRARY}"
  INTERFACE_INCLUDE_DIRECTORIES "${IMGUI_INCLUDE_DIR}"
  INTERFACE_LINK_LIBRARIES "${STB_LIBRARY};m")

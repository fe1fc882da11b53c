// The plugin's fixed names, shared by the plugin-info record and the settings window.
#pragma once

inline constexpr char pluginClassName[] = "Quelmara";
inline constexpr char pluginDisplayName[] = "Quelmara";

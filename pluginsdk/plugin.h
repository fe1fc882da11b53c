// The plugin side of the SDK: the two base classes a plugin derives from and the plugin-info
// record a plugin library exports.
//
// A plugin library exports three names:
//   exports    a PluginInfo record (data);
//   getPlugin  returns the address of the library's plugin holder, a std::shared_ptr whose
//              element type has BakkesModPlugin at offset 0; the same address on every call;
//   deleteMe   empties that holder.
// The host fills the plugin's two members, then calls onLoad().
#pragma once

#include "cvar_manager_wrapper.h"
#include "game_wrapper.h"

#include <cstdint>
#include <memory>
#include <string>

#if defined(_WIN32)
#define PLUGINSDK_EXPORT __declspec(dllexport)
#else
#define PLUGINSDK_EXPORT __attribute__((visibility("default")))
#endif

namespace BakkesMod::Plugin {

// The base's layout is the host's: no virtual destructor, so the warning that asks for one is off
// for this class and for the plugin classes derived from it (PLUGINSDK_PLUGIN_BASE_BEGIN/END).
#define PLUGINSDK_PLUGIN_BASE_BEGIN \
    _Pragma("GCC diagnostic push") _Pragma("GCC diagnostic ignored \"-Wnon-virtual-dtor\"")
#define PLUGINSDK_PLUGIN_BASE_END _Pragma("GCC diagnostic pop")

PLUGINSDK_PLUGIN_BASE_BEGIN
// Base of every plugin class. It must be the first base so that a pointer to the plugin is a
// pointer to this part. Deliberately without a virtual destructor: the plugin is destroyed
// through its settings-window part or its own type.
class PLUGINSDK_EXPORT BakkesModPlugin {
public:
    // Filled by the host before onLoad(); never assigned by the plugin.
    std::shared_ptr<CVarManagerWrapper> cvarManager;
    std::shared_ptr<GameWrapper> gameWrapper;

    BakkesModPlugin();
    BakkesModPlugin(const BakkesModPlugin& other);
    BakkesModPlugin(BakkesModPlugin&& other) noexcept;
    ~BakkesModPlugin();
    BakkesModPlugin& operator=(const BakkesModPlugin& other);
    BakkesModPlugin& operator=(BakkesModPlugin&& other) noexcept;

    // Called by the host once the two members are filled.
    virtual void onLoad();
    // Called by the host before it unloads the library.
    virtual void onUnload();
};
PLUGINSDK_PLUGIN_BASE_END

// The plugin's page in the host's plugin settings window.
class PluginSettingsWindow {
public:
    virtual ~PluginSettingsWindow() = default;
    // Draws the page with Dear ImGui. Called inside the host's GUI frame, after AttachGuiContext.
    virtual void RenderSettings() = 0;
    // The name the host lists the page under.
    virtual std::string GetSettingsTitle() = 0;
    // Receives the host's Dear ImGui context (an ImGuiContext*) before the first page is drawn.
    virtual void AttachGuiContext(std::uintptr_t guiContext) = 0;
};

using PluginFactory = void* (*)();
using PluginRelease = void (*)();

// The exported record, read only by the host. Its layout is fixed: 64 bytes on 64-bit builds.
struct PluginInfo {
    std::int32_t sdkBuildNumber;
    const char* sourceFile;
    const char* className;
    const char* displayName;
    const char* versionText;
    std::int32_t pluginType;
    PluginFactory getPlugin;
    PluginRelease deleteMe;
};

inline constexpr std::int32_t sdkBuildNumber = 95;
inline constexpr std::int32_t standardPluginType = 1;

// Reads the plugin object out of the holder that getPlugin returned, without taking a share.
inline BakkesModPlugin* pluginInHolder(void* holder) {
    return holder ? static_cast<std::shared_ptr<BakkesModPlugin>*>(holder)->get() : nullptr;
}

}  // namespace BakkesMod::Plugin

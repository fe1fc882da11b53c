// The library's face to the host: the plugin-info record, the factory and the release function.
#include "Quelmara.h"
#include "assertion.h"
#include "log.h"
#include "plugin_names.h"

#include "round_setup.h"

#include <memory>

// Defined in Quelmara.cpp: the path of the source file that defines the plugin class.
extern const char quelmaraSourceFile[];

extern "C" {
// Creates the single plugin object on the first call. Always returns the holder's address.
PLUGINSDK_EXPORT void* getPlugin();
// Lets go of the plugin object; it is destroyed once no other owner keeps it.
PLUGINSDK_EXPORT void deleteMe();
PLUGINSDK_EXPORT extern const BakkesMod::Plugin::PluginInfo exports;
}

// Both live as long as the library is loaded. They are defined together, in this order, so that
// the console pointer is released before the holder when the library goes away.
static std::shared_ptr<Quelmara> pluginHolder;
std::shared_ptr<CVarManagerWrapper> sharedCvarManager;

const BakkesMod::Plugin::PluginInfo exports = {
    BakkesMod::Plugin::sdkBuildNumber,
    quelmaraSourceFile,
    pluginClassName,
    pluginDisplayName,
    QUELMARA_VERSION_TEXT,
    BakkesMod::Plugin::standardPluginType,
    &getPlugin,
    &deleteMe,
};

void* getPlugin() {
    if (!pluginHolder) {
        // The object and its reference count are two separate allocations.
        pluginHolder = std::shared_ptr<Quelmara>(std::make_unique<Quelmara>());
        BakkesMod::Plugin::BakkesModPlugin* base = pluginHolder.get();
        checkInvariant(static_cast<void*>(base) == static_cast<void*>(pluginHolder.get()),
                       "the SDK plugin base must lie at the start of the plugin object");
        // A new object has registered no per-frame callback yet.
        forgetFrameCallback();
    }
    return &pluginHolder;
}

void deleteMe() { pluginHolder.reset(); }

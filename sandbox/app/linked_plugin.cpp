// The plugin linked into freeplay (where it is built as a static library: the browser build).
// Its three exported names are registered under the file name freeplay loads by default, so that
// the host loads, calls and unloads it along the path it takes for a library file.
#include "linked_library.h"

#include <pluginsdk.h>

// The plugin's entry points (plugin/entry.cpp).
extern "C" {
void* getPlugin();
void deleteMe();
extern const BakkesMod::Plugin::PluginInfo exports;
}

namespace {

// Registered before main runs.
const bool registered = [] {
    host::registerLinkedLibrary(host::LinkedLibrary(
        QUELMARA_DEFAULT_PLUGIN, {
                                     {"exports", const_cast<BakkesMod::Plugin::PluginInfo*>(&exports)},
                                     {"getPlugin", reinterpret_cast<void*>(&getPlugin)},
                                     {"deleteMe", reinterpret_cast<void*>(&deleteMe)},
                                 }));
    return true;
}();

}  // namespace

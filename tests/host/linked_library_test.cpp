// A plugin linked into the test program itself, loaded and unloaded through the host along the
// path a plugin file takes: the same checks of its exported names, the same calls, the same unload.
#include "linked_library.h"
#include "host.h"
#include "plugin_library.h"

#include <gtest/gtest.h>
#include <pluginsdk.h>

#include <memory>
#include <string>
#include <vector>

namespace {

struct Calls {
    int created = 0;
    int loaded = 0;
    int unloaded = 0;
    int released = 0;
};
Calls calls;

PLUGINSDK_PLUGIN_BASE_BEGIN
class LinkedProbe : public BakkesMod::Plugin::BakkesModPlugin {
public:
    void onLoad() override {
        ++calls.loaded;
        // The host has filled the members before the first call, as for a plugin file.
        EXPECT_TRUE(cvarManager && gameWrapper);
    }
    void onUnload() override { ++calls.unloaded; }
};
PLUGINSDK_PLUGIN_BASE_END

std::shared_ptr<BakkesMod::Plugin::BakkesModPlugin> probeHolder;

void* probeGetPlugin() {
    if (!probeHolder) {
        probeHolder = std::make_shared<LinkedProbe>();
        ++calls.created;
    }
    return &probeHolder;
}

void probeDeleteMe() {
    probeHolder.reset();
    ++calls.released;
}

const BakkesMod::Plugin::PluginInfo probeInfo = {
    BakkesMod::Plugin::sdkBuildNumber,     __FILE__,        "LinkedProbe",  "Linked probe", "1.0",
    BakkesMod::Plugin::standardPluginType, &probeGetPlugin, &probeDeleteMe,
};

// The three names a plugin exports, all or all but one.
std::vector<host::LinkedLibrary::Export> probeExports(const std::string& without = "") {
    std::vector<host::LinkedLibrary::Export> exports;
    const std::vector<host::LinkedLibrary::Export> all = {
        {"exports", const_cast<BakkesMod::Plugin::PluginInfo*>(&probeInfo)},
        {"getPlugin", reinterpret_cast<void*>(&probeGetPlugin)},
        {"deleteMe", reinterpret_cast<void*>(&probeDeleteMe)},
    };
    for (const auto& entry : all) {
        if (entry.name != without) exports.push_back(entry);
    }
    return exports;
}

constexpr char probeFile[] = "linked_probe.so";

class LinkedLibraryTest : public testing::Test {
protected:
    void SetUp() override { calls = {}; }
    void TearDown() override {
        host::unregisterLinkedLibrary(probeFile);
        probeHolder.reset();
    }

    // The reason the host gives for refusing the library at PATH: the text after the path.
    static std::string refusal(host::Host& host, const std::string& path) {
        const host::Expected<> loaded = host.loadPlugin(path);
        if (loaded) return "loaded";
        const std::string& line = loaded.error().message;
        const std::string prefix = "Failed to load plugin " + path + ": ";
        EXPECT_EQ(line.rfind(prefix, 0), 0u) << line;
        return line.substr(std::min(prefix.size(), line.size()));
    }
};

TEST_F(LinkedLibraryTest, LoadsUnloadsAndLoadsAgainThroughTheHost) {
    host::registerLinkedLibrary(host::LinkedLibrary(probeFile, probeExports()));
    host::Host host;
    // Any folder: the file name alone chooses the linked library, as freeplay puts its own folder
    // before the plugin's default file name.
    const std::string path = std::string("/no/such/folder/") + probeFile;
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(host.loadPlugin(path));
        ASSERT_NE(host.plugin("LinkedProbe"), nullptr);
        EXPECT_EQ(host.plugin("LinkedProbe")->info().displayName, std::string("Linked probe"));
        EXPECT_EQ(calls.created, round);
        EXPECT_EQ(calls.loaded, round);
        EXPECT_EQ(calls.released, round - 1);
        EXPECT_EQ(refusal(host, path), "that library is already loaded");

        EXPECT_TRUE(host.unloadPlugin("LinkedProbe"));
        EXPECT_EQ(host.plugin("LinkedProbe"), nullptr);
        EXPECT_EQ(calls.unloaded, round);
        EXPECT_EQ(calls.released, round);
        EXPECT_EQ(probeHolder, nullptr) << "deleteMe let go of the object";
    }
}

TEST_F(LinkedLibraryTest, AMissingNameIsReportedAsForALibraryFile) {
    host::Host host;
    // A library file without a plugin's names, and a linked one without any names either.
    host::registerLinkedLibrary(host::LinkedLibrary(probeFile, {}));
    EXPECT_EQ(refusal(host, probeFile), refusal(host, NOT_A_PLUGIN_PATH));
    EXPECT_EQ(refusal(host, probeFile), "it is no plugin, it does not export \"exports\"");

    for (const std::string missing : {"exports", "getPlugin", "deleteMe"}) {
        SCOPED_TRACE(missing);
        host::registerLinkedLibrary(host::LinkedLibrary(probeFile, probeExports(missing)));
        EXPECT_EQ(refusal(host, probeFile), "it is no plugin, it does not export \"" + missing + "\"");
        EXPECT_EQ(host.plugin("LinkedProbe"), nullptr);
    }
    EXPECT_EQ(calls.created, 0) << "a refused library is never asked for its object";

    // Once forgotten, the name is a file again, and there is none.
    host::unregisterLinkedLibrary(probeFile);
    EXPECT_NE(refusal(host, probeFile).find(probeFile), std::string::npos);
}

}  // namespace

// Commands the host's own side registers through a CommandOwner: they run as host code, not as a
// plugin's, and they go with their owner.
#include "command_owner.h"
#include "host.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

TEST(CommandOwner, ItsCommandsRunAsHostCodeAndGoWithIt) {
    host::Host host;
    host::Console& console = host.console();
    std::vector<int> depths;
    auto owner = std::make_unique<host::CommandOwner>(host);
    owner->addCommand("probe", "",
                      [&](const std::vector<std::string>&) { depths.push_back(console.pluginCallDepth()); });
    const host::OwnerId id = owner->id();
    EXPECT_FALSE(console.isPluginOwner(id));
    EXPECT_FALSE(console.isPluginOwner(host::hostOwner));

    console.execute("probe");
    EXPECT_EQ(depths, std::vector<int>{0}) << "a host-side command counts as no plugin call";

    owner.reset();
    console.execute("probe");
    EXPECT_EQ(depths.size(), 1u);
    EXPECT_EQ(console.lines().back(), "Unknown command: probe");
    // An owner id that is no longer the host's side is no longer marked as such.
    EXPECT_TRUE(console.isPluginOwner(id));
}

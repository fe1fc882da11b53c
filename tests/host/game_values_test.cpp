// The game's values the host stands in for, against the plugin's own copies: the gravity
// variable a round sets and the normal value stopping puts back must be the host's.
#include "game_values.h"
#include "console_names.h"
#include "host.h"
#include "scene_values.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(GameValues, TheHostsGravityIsTheVariableThePluginSetsAndTheValueItPutsBack) {
    EXPECT_STREQ(host::gravityVariable, game_gravity::variable);
    EXPECT_STREQ(host::normalGravityText, game_gravity::normalValue);
    EXPECT_EQ(host::normalGravity, std::stof(host::normalGravityText));

    host::Host host;
    auto gravity = [&host]() -> std::string {
        const host::Variable* variable = host.console().variable(host::gravityVariable);
        return variable ? variable->value : "<missing>";
    };
    EXPECT_EQ(gravity(), host::normalGravityText);
    ASSERT_TRUE(host.loadPlugin(QUELMARA_PLUGIN_PATH));
    host.executeCommand(std::string(console_names::enabled) + " 1; " + console_names::startCommand);
    EXPECT_EQ(gravity(), game_gravity::nearZeroValue) << "a round sets the host's gravity variable";
    host.executeCommand(console_names::stopCommand);
    EXPECT_EQ(gravity(), host::normalGravityText);
}

}  // namespace

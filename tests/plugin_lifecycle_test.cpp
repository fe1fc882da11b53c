#include "host/host.h"
#include <gtest/gtest.h>
TEST(Smoke, Loads) {
    host::Host h;
    EXPECT_FALSE(h.loadPlugin(QUELMARA_PLUGIN_PATH));
}

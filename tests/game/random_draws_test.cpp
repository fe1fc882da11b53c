// The plugin's random draws: the numbers a round drew, made into bytes for this build's C++
// library and read back from them, and the real plugin setting exactly those numbers up.
#include "random_draws.h"
#include "entropy_tap.h"
#include "sandbox.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

struct DrawsCase {
    int mode;
    std::vector<std::int32_t> draws;
};

// Each range's ends, zero and numbers near the ends of what the library's mappings cut off.
const std::vector<DrawsCase> drawsCases = {
    {1, {-16383, -32767, -32767, -16383, -32767, -32767}},
    {1, {16383, 32767, 32767, 16383, 32767, 32767}},
    {1, {0, 0, 0, 0, 0, 0}},
    {1, {-9641, 23018, -2734, 11509, -2312, 13117}},
    {1, {16382, -1, 1, -16382, 32766, -32766}},
    {2, {5072, -16384, -1}},
    {3, {-1, 32766, -32766}},
    {7, {1, 2, 3}},  // a mode the plugin does not know plays as Endless Wheels Up
};

TEST(RandomDraws, NumbersMadeIntoBytesReadBackAsThemselves) {
    for (const DrawsCase& c : drawsCases) {
        const host::Expected<std::vector<std::uint8_t>> bytes = sandbox::bytesForDraws(c.mode, c.draws);
        ASSERT_TRUE(bytes) << bytes.error().message;
        EXPECT_EQ(bytes->size(), c.draws.size() * (sandbox::bytesToOpenSource() + 4));
        EXPECT_EQ(sandbox::drawsFromBytes(c.mode, *bytes), c.draws) << "mode " << c.mode;
        EXPECT_EQ(sandbox::decodeDraws(sandbox::encodeDraws(c.draws)), c.draws);
    }
    EXPECT_EQ(sandbox::encodeDraws(std::vector<std::int32_t>{-2, 258}),
              (std::vector<std::uint8_t>{0xFE, 0xFF, 0xFF, 0xFF, 2, 1, 0, 0}));
    EXPECT_FALSE(sandbox::decodeDraws(std::vector<std::uint8_t>(5)).has_value());
    EXPECT_FALSE(sandbox::drawsFromBytes(1, std::vector<std::uint8_t>(3)).has_value()) << "too few";
    const std::vector<std::uint8_t> extra(7 * (sandbox::bytesToOpenSource() + 4));
    EXPECT_FALSE(sandbox::drawsFromBytes(2, extra).has_value()) << "left over";
}

TEST(RandomDraws, NumbersThatNoRoundDrawsAreRefused) {
    struct Refused {
        int mode;
        std::vector<std::int32_t> draws;
        const char* message;
    };
    const Refused cases[] = {
        {1, {1, 2, 3}, "a round of training mode 1 draws 6 numbers, not 3"},
        {2, {1, 2, 3, 4, 5, 6}, "a round of training mode 2 draws 3 numbers, not 6"},
        {0, {1}, "a round of training mode 0 draws 0 numbers, not 1"},
        {2, {16384, 0, 0}, "its draw 1 is 16384, outside -16383 to 16383"},
        {1, {0, 0, 0, 0, -32768, 0}, "its draw 5 is -32768, outside -32767 to 32767"},
    };
    for (const Refused& c : cases) {
        const host::Expected<std::vector<std::uint8_t>> bytes = sandbox::bytesForDraws(c.mode, c.draws);
        ASSERT_FALSE(bytes) << c.message;
        EXPECT_EQ(bytes.error().message, c.message);
    }
}

// Opening the source as the plugin does takes what bytesToOpenSource says, and a value four more.
TEST(RandomDraws, TheSourceTakesTheBytesTheDrawsAssume) {
    if (!sandbox::entropy::tapped()) GTEST_SKIP() << "this build cannot see the plugin's random draws";
    static_cast<void>(sandbox::entropy::takeDrawn());
    {
        const sandbox::entropy::Scope scope;
#if defined(__linux__)
        std::random_device source("getentropy");
#else
        std::random_device source;
#endif
        EXPECT_EQ(sandbox::entropy::takeDrawn().size(), sandbox::bytesToOpenSource());
        static_cast<void>(source());
        EXPECT_EQ(sandbox::entropy::takeDrawn().size(), sizeof(std::random_device::result_type));
    }
}

// The plugin, handed the bytes made for its numbers, sets the round up from exactly them and
// draws nothing else.
TEST(RandomDraws, ThePluginDrawsTheNumbersItIsHandedBytesFor) {
    if (!sandbox::entropy::tapped()) GTEST_SKIP() << "this build cannot feed the plugin's random draws";
    for (const DrawsCase& c : drawsCases) {
        const host::Expected<std::vector<std::uint8_t>> bytes = sandbox::bytesForDraws(c.mode, c.draws);
        ASSERT_TRUE(bytes);
        sandbox::Sandbox box("");
        ASSERT_TRUE(box.loadPlugin(QUELMARA_PLUGIN_PATH));
        box.runLine("QLM_enabled 1; QLM_training_mode " + std::to_string(c.mode));
        static_cast<void>(sandbox::entropy::takeDrawn());
        sandbox::entropy::feed(*bytes);
        box.runLine("quelmara");
        EXPECT_EQ(sandbox::entropy::fedLeft(), 0u);
        sandbox::entropy::stopFeeding();
        EXPECT_EQ(sandbox::entropy::takeDrawn(), *bytes) << "mode " << c.mode;
        const Rotator start = box.host().game().car.rotation;
        EXPECT_EQ((std::vector<std::int32_t>{start.Pitch, start.Yaw, start.Roll}),
                  (std::vector<std::int32_t>(c.draws.begin(), c.draws.begin() + 3)))
            << "mode " << c.mode;
    }
}

}  // namespace

// The training's process-wide state: one plain record, stepped by round setup and the
// per-frame check. It lives as long as the library is loaded and starts from the values
// below on every load.
#pragma once

#include "console_names.h"

#include <pluginsdk.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <type_traits>

// One tick is one call of the per-frame method, whatever the game's frame rate.
inline constexpr std::int32_t TICKS_PER_SECOND = 120;

// A number of ticks in seconds, in single precision: the count is rounded to float first. A
// count between two ticks (a median) is taken as well.
template <typename Ticks>
requires std::is_arithmetic_v<Ticks>
inline float ticksInSeconds(Ticks ticks) { return static_cast<float>(ticks) / static_cast<float>(TICKS_PER_SECOND); }

// The training modes, in the order of the settings page's list.
enum TrainingMode : std::int32_t {
    DefaultPack = 0,
    EndlessRandom = 1,
    EndlessWheelsDown = 2,
    EndlessWheelsUp = 3,
};

// One best time per round of the built-in pack, in ticks.
inline constexpr std::size_t packRoundCount = 10;
using BestTimes = std::array<std::int32_t, packRoundCount>;

// 1080 ticks, nine seconds: the best time of a round never played.
inline constexpr std::int32_t unplayedBestTime = 1080;

struct TrainingState {
    // Copies of console variables, kept in step by their change handlers.
    bool enabled = false;
    std::int32_t trainingMode = DefaultPack;
    std::int32_t roundTimeLimit = defaultRoundTimeLimit;  // seconds
    bool lockTraining = false;

    // Round setup.
    bool needNewOrientation = true;
    bool bestTimesLoaded = false;
    BestTimes bestTimes = {unplayedBestTime, unplayedBestTime, unplayedBestTime, unplayedBestTime, unplayedBestTime,
                           unplayedBestTime, unplayedBestTime, unplayedBestTime, unplayedBestTime, unplayedBestTime};

    // Timing and notices.
    std::int32_t roundTicks = 0;
    float lastRoundSeconds = 0.0f;
    bool showReplayNotice = false;
    bool showNewBest = false;
    // Flips on every frame that reaches the test; a round can end only when it turns true.
    bool checkPhase = false;

    // Position in the built-in pack, both always within 0 to 9.
    std::int32_t packIndex = 0;
    std::int32_t nextPackIndex = 0;

    Rotator startRotation = {};
    Rotator targetRotation = {};
};

// The one training state of the process.
extern TrainingState trainingState;

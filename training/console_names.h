// The plugin's console commands and variables: their names, default values and bounds, shared by
// the registration (plugin/console_options.cpp), the training that reads them and the settings
// page. Programs that drive the plugin through the console (the sandbox, the benchmark) may use
// these names too. The game's gravity variable, which the training sets, is in scene_values.h.
#pragma once

#include <cstdint>

namespace console_names {

// Commands.
inline constexpr char startCommand[] = "quelmara";
inline constexpr char stopCommand[] = "QLM_disable";

// Variables.
inline constexpr char enabled[] = "QLM_enabled";
inline constexpr char trainingMode[] = "QLM_training_mode";
inline constexpr char difficulty[] = "QLM_difficulty";
inline constexpr char bestTimes[] = "QLM_best_times";
inline constexpr char roundTimeLimit[] = "QLM_round_time_limit";
inline constexpr char lockTraining[] = "QLM_lock_training";

}  // namespace console_names

// An integer variable's bounds, shared by its registration and its slider on the settings page.
struct IntBounds {
    std::int32_t lowest;
    std::int32_t highest;
};

// The difficulty is an error margin in percent.
inline constexpr std::int32_t defaultDifficulty = 14;
inline constexpr IntBounds difficultyBounds = {5, 25};
// A round is replayed unless it is done within this many seconds.
inline constexpr std::int32_t defaultRoundTimeLimit = 5;
inline constexpr IntBounds roundTimeLimitBounds = {1, 8};
// The training mode's default: a text the console reads as the number 0, the built-in pack.
inline constexpr char defaultTrainingModeText[] = "Default Pack";
// Ten rounds never played (unplayedBestTime in training_state.h).
inline constexpr char defaultBestTimesText[] = "1080,1080,1080,1080,1080,1080,1080,1080,1080,1080";

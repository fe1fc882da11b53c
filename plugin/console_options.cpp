// The plugin's console commands and variables, registered by onLoad.
#include "Quelmara.h"

#include "training_state.h"

#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr std::uint8_t anyoneMayRun = 0;

// Copies one variable into the training state whenever the host reports a change.
void mirrorBool(const CVarWrapper& variable, bool TrainingState::*field) {
    variable.addOnValueChanged(
        [field](std::string, CVarWrapper changed) { trainingState.*field = changed.getBoolValue(); });
}

void mirrorInt(const CVarWrapper& variable, std::int32_t TrainingState::*field) {
    variable.addOnValueChanged(
        [field](std::string, CVarWrapper changed) { trainingState.*field = changed.getIntValue(); });
}

}  // namespace

void Quelmara::registerConsoleOptions() {
    Quelmara* plugin = this;
    cvarManager->registerNotifier(
        "quelmara",
        [plugin](std::vector<std::string>) {
            trainingState.packIndex = 0;
            trainingState.nextPackIndex = 0;
            trainingState.needNewOrientation = true;
            plugin->reset();
        },
        "", anyoneMayRun);
    cvarManager->registerNotifier(
        "QLM_disable", [plugin](std::vector<std::string>) { plugin->onUnload(); }, "", anyoneMayRun);

    mirrorBool(cvarManager->registerCvar("QLM_enabled", "0", "Enable QLM", true, true, 0.0f, true, 1.0f, false),
               &TrainingState::enabled);
    mirrorInt(cvarManager->registerCvar("QLM_training_mode", "Default Pack", "Select training mode", true, false,
                                        0.0f, false, 0.0f, true),
              &TrainingState::trainingMode);
    cvarManager->registerCvar("QLM_difficulty", "14", "Difficulty", true, true, 5.0f, true, 25.0f, true);
    cvarManager->registerCvar("QLM_best_times", "1080,1080,1080,1080,1080,1080,1080,1080,1080,1080", "High scores",
                              false, false, 0.0f, false, 0.0f, true);
    mirrorInt(cvarManager->registerCvar("QLM_round_time_limit", "5", "Replay round time limit", true, true, 1.0f,
                                        true, 8.0f, true),
              &TrainingState::roundTimeLimit);
    mirrorBool(cvarManager->registerCvar("QLM_lock_training", "0", "Replay current orientation", true, true, 0.0f,
                                         true, 1.0f, false),
               &TrainingState::lockTraining);
}

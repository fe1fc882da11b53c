// The plugin's console commands and variables, registered by onLoad.
#include "Quelmara.h"

#include "console_names.h"
#include "training_state.h"

#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr std::uint8_t anyoneMayRun = 0;

// Copies one variable into the training state whenever the host reports a change.
void mirrorBool(const CVarWrapper& variable, bool TrainingState::*field) {
    variable.addOnValueChanged(
        [field](const std::string&, const CVarWrapper& changed) { trainingState.*field = changed.getBoolValue(); });
}

void mirrorInt(const CVarWrapper& variable, std::int32_t TrainingState::*field) {
    variable.addOnValueChanged(
        [field](const std::string&, const CVarWrapper& changed) { trainingState.*field = changed.getIntValue(); });
}

}  // namespace

void Quelmara::registerConsoleOptions() {
    Quelmara* plugin = this;
    cvarManager->registerNotifier(
        console_names::startCommand,
        [plugin](const std::vector<std::string>&) {
            trainingState.packIndex = 0;
            trainingState.nextPackIndex = 0;
            trainingState.needNewOrientation = true;
            plugin->reset();
        },
        "", anyoneMayRun);
    cvarManager->registerNotifier(
        console_names::stopCommand, [plugin](const std::vector<std::string>&) { plugin->onUnload(); }, "",
        anyoneMayRun);

    using namespace console_names;
    mirrorBool(cvarManager->registerCvar(enabled, "0", "Enable QLM", true, true, 0.0f, true, 1.0f, false),
               &TrainingState::enabled);
    mirrorInt(cvarManager->registerCvar(trainingMode, defaultTrainingModeText, "Select training mode", true, false,
                                        0.0f, false, 0.0f, true),
              &TrainingState::trainingMode);
    cvarManager->registerCvar(difficulty, std::to_string(defaultDifficulty), "Difficulty", true, true,
                              static_cast<float>(difficultyBounds.lowest), true,
                              static_cast<float>(difficultyBounds.highest), true);
    cvarManager->registerCvar(bestTimes, defaultBestTimesText, "High scores", false, false, 0.0f, false, 0.0f, true);
    mirrorInt(
        cvarManager->registerCvar(roundTimeLimit, std::to_string(defaultRoundTimeLimit), "Replay round time limit",
                                  true, true, static_cast<float>(roundTimeLimitBounds.lowest), true,
                                  static_cast<float>(roundTimeLimitBounds.highest), true),
        &TrainingState::roundTimeLimit);
    mirrorBool(
        cvarManager->registerCvar(lockTraining, "0", "Replay current orientation", true, true, 0.0f, true, 1.0f, false),
        &TrainingState::lockTraining);
}

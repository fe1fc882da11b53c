// The plugin's page in the host's settings window, drawn with Dear ImGui on the host's context.
//
// Immediate mode: every call draws the whole page from the console variables as they are now,
// writes a changed value straight back, and hands any console command to GameWrapper::Execute
// so that it runs on the game thread, never inside the GUI frame. A missing variable ends the
// page at its widget. Between calls the page keeps only the combo box's shown item.
#include "Quelmara.h"

#include "console_names.h"

#include <imgui.h>

#include <cstdint>
#include <string>

namespace {

// The item the training-mode combo box shows. Only a pick in the box changes it; it is never
// read back from the variable.
std::int32_t settingsModeSelection = 0;

// The item names in Dear ImGui's zero-separated form; the index is the training mode.
constexpr char trainingModeItems[] = "Default Pack\0Endless Random\0Endless Wheels Down\0Endless Wheels Up\0";

constexpr char helpText[] =
    "Align the front of your car with the yellow arrow, wheels toward orange.        \n"
    "The target 2D lines are a little confusing at first but make more sense on repetition, ball cam may help.";

// Queues a closure, holding only the plugin's address, that runs the command on the game thread.
template <const char* command>
void queueCommand(Quelmara* plugin) {
    plugin->gameWrapper->Execute([plugin](GameWrapper*) { plugin->cvarManager->executeCommand(command, true); });
}

// Shows a tooltip whose built text is its own format, so that its "%%" shows as one percent sign.
// The text is made of fixed words and one number, and holds no other conversion.
void tooltipWithFormat(const std::string& format) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-security"
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    ImGui::SetTooltip(format.c_str());
#pragma GCC diagnostic pop
}

// The widgets, each on its variable as RenderSettings looked it up: the wrappers live to the end
// of the page, and go in the reverse order of their lookups.

// The enable checkbox and its tooltip: ticking it starts the training, clearing it stops it.
// Returns the box's value, as the rest of the page goes on with it.
bool drawEnableCheckbox(Quelmara* plugin, CVarWrapper& enabledVariable) {
    bool enabled = enabledVariable.getBoolValue();
    if (ImGui::Checkbox("Enable plugin", &enabled)) {
        enabledVariable.setValue(enabled ? 1 : 0);
        if (enabled) {
            queueCommand<console_names::startCommand>(plugin);
        } else {
            queueCommand<console_names::stopCommand>(plugin);
        }
    }
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("Toggle Quelmara");
    return enabled;
}

// The training-mode combo box: a pick sets the mode and, while enabled, starts the training again.
void drawTrainingModeCombo(Quelmara* plugin, CVarWrapper& modeVariable, bool enabled) {
    if (ImGui::Combo("Training Mode", &settingsModeSelection, trainingModeItems)) {
        modeVariable.setValue(settingsModeSelection);
        if (enabled) queueCommand<console_names::startCommand>(plugin);
    }
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("Select training mode");
}

// The difficulty slider and its tooltip.
void drawDifficultySlider(CVarWrapper& difficultyVariable) {
    int difficulty = difficultyVariable.getIntValue();
    if (ImGui::SliderInt("Difficulty: % error margin, lower is harder", &difficulty, difficultyBounds.lowest,
                         difficultyBounds.highest, "%d")) {
        difficultyVariable.setValue(difficulty);
    }
    if (ImGui::IsItemHovered()) {
        tooltipWithFormat("Error margin is " + std::to_string(difficulty) + "%%");
    }
}

// The round time limit's slider and its tooltip.
void drawRoundTimeLimitSlider(CVarWrapper& limitVariable) {
    int limit = limitVariable.getIntValue();
    if (ImGui::SliderInt("Replay round untill it's done faster than this", &limit, roundTimeLimitBounds.lowest,
                         roundTimeLimitBounds.highest, "%d")) {
        limitVariable.setValue(limit);
    }
    if (ImGui::IsItemHovered()) {
        tooltipWithFormat("Round limit is " + std::to_string(limit) + "s");
    }
}

// The checkbox that keeps the training on its current round.
void drawLockCheckbox(CVarWrapper& lockVariable) {
    bool locked = lockVariable.getBoolValue();
    if (ImGui::Checkbox("Endlessly replay current round", &locked)) {
        lockVariable.setValue(locked ? 1 : 0);
    }
}

}  // namespace

void Quelmara::RenderSettings() {
    ImGui::TextUnformatted(helpText);

    CVarWrapper enabledVariable = cvarManager->getCvar(console_names::enabled);
    if (!enabledVariable) return;
    const bool enabled = drawEnableCheckbox(this, enabledVariable);

    ImGui::Separator();
    ImGui::TextUnformatted("");

    ImGui::SetNextItemWidth(150);
    CVarWrapper modeVariable = cvarManager->getCvar(console_names::trainingMode);
    if (!modeVariable) return;
    drawTrainingModeCombo(this, modeVariable, enabled);

    ImGui::SetNextItemWidth(300);
    CVarWrapper difficultyVariable = cvarManager->getCvar(console_names::difficulty);
    if (!difficultyVariable) return;
    drawDifficultySlider(difficultyVariable);

    ImGui::TextUnformatted("\nThe following options decide when rounds are replayed");

    ImGui::SetNextItemWidth(200);
    CVarWrapper limitVariable = cvarManager->getCvar(console_names::roundTimeLimit);
    if (!limitVariable) return;
    drawRoundTimeLimitSlider(limitVariable);

    CVarWrapper lockVariable = cvarManager->getCvar(console_names::lockTraining);
    if (!lockVariable) return;
    drawLockCheckbox(lockVariable);

    ImGui::Separator();
    ImGui::TextUnformatted("To reset high scores, open plugin manager, toggle this plugin off and on again");
}

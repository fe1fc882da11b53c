#include "window_variables.h"

#include "number_text.h"

#include <fmt/format.h>

#include <string>

namespace sandbox {

host::VariableDefinition savedVariable(const char* name, const char* value, const char* description) {
    host::VariableDefinition definition;
    definition.name = name;
    definition.defaultValue = value;
    definition.description = description;
    definition.saveToConfig = true;
    return definition;
}

host::VariableDefinition savedSwitch(const char* name, const char* value, const char* description) {
    host::VariableDefinition definition = savedVariable(name, value, description);
    definition.hasMin = definition.hasMax = true;
    definition.min = 0.0f;
    definition.max = 1.0f;
    return definition;
}

void registerWindowVariables(host::CommandOwner& owner) {
    owner.addVariable(savedVariable(cameraVariable, carCameraName, "The window's view: car, ball or orbit"));
    for (const CameraVariable& setting : cameraVariables) {
        const std::string description =
            fmt::format("{}, {} to {}", setting.label, setting.range.min, setting.range.max);
        host::VariableDefinition bounded =
            savedVariable(setting.name, fmt::format("{}", setting.range.defaultValue).c_str(), description.c_str());
        bounded.hasMin = bounded.hasMax = true;
        bounded.min = setting.range.min;
        bounded.max = setting.range.max;
        owner.addVariable(bounded);
    }
    owner.addVariable(savedVariable(multisampleVariable, multisampleAuto,
                                    "Multisampling: auto, on or off; read when the window opens"));
    const std::string deadZoneText = fmt::format("{}", defaultDeadZone);
    const std::string sensitivityText = fmt::format("{}", defaultAerialSensitivity);
    host::VariableDefinition deadZone = savedVariable(deadZoneVariable, deadZoneText.c_str(),
                                                      "Stick travel that reads as none, 0 to 1; the rest reaches full");
    deadZone.hasMin = deadZone.hasMax = true;
    deadZone.min = deadZoneMin;
    deadZone.max = deadZoneMax;
    owner.addVariable(deadZone);
    host::VariableDefinition sensitivity =
        savedVariable(aerialSensitivityVariable, sensitivityText.c_str(),
                      "The stick's air-control input times this, up to full: 1 to 10");
    sensitivity.hasMin = sensitivity.hasMax = true;
    sensitivity.min = aerialSensitivityMin;
    sensitivity.max = aerialSensitivityMax;
    owner.addVariable(sensitivity);
    owner.addVariable(savedSwitch(invertPitchVariable, "0", "1: the stick's pitch is inverted"));
    owner.addVariable(
        savedVariable(ghostVariable, "off", "The ghost: off, par, best or run CODE|FILE (G cycles off, par, best)"));
    owner.addVariable(savedSwitch(helpVariable, "1", "1: the card of the controls is shown (H shows and hides it)"));
    owner.addVariable(
        savedSwitch(toolWindowsVariable, "0", "1: the tool windows are open over the view (F2 opens and closes them)"));
    for (const Binding& binding : bindings) {
        owner.addVariable(savedVariable(binding.keyVariable, binding.defaultKey, "A key, by its SDL name"));
        if (*binding.buttonVariable) {
            owner.addVariable(
                savedVariable(binding.buttonVariable, binding.defaultButton, "A pad button, by its SDL name"));
        }
    }
}

CameraSettings cameraSettings(const host::Console& console) {
    CameraSettings settings;
    for (const CameraVariable& setting : cameraVariables) {
        const host::Variable* variable = console.variable(setting.name);
        if (variable) settings.*setting.field = parseNumber<float>(variable->value).value_or(settings.*setting.field);
    }
    return settings;
}

}  // namespace sandbox

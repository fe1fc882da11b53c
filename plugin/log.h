// The plugin's console log.
#pragma once

#include "text_format.h"

#include <pluginsdk.h>

#include <memory>
#include <utility>

// A shared copy of the plugin's console pointer, set by onLoad. Empty before the first load.
extern std::shared_ptr<CVarManagerWrapper> sharedCvarManager;

// Formats the text (replacement fields in braces) and writes it as one console line.
// Call only after onLoad has set sharedCvarManager; before that the line is dropped.
template <typename... Args>
void writeLog(qlm::format_string<Args...> formatText, Args&&... args) {
    if (sharedCvarManager) {
        sharedCvarManager->log(qlm::format(formatText, std::forward<Args>(args)...));
    }
}

// The plugin class. It holds no data of its own: the training lives in process-wide state
// (training/training_state.h) and every callback handed to the host holds only this object's
// address.
#pragma once

#include "settings_window_base.h"

#include <pluginsdk.h>

PLUGINSDK_PLUGIN_BASE_BEGIN
class Quelmara : public BakkesMod::Plugin::BakkesModPlugin, public SettingsWindowBase {
public:
    // Stops the training: logs the stop line and, in freeplay, puts normal gravity back.
    // Called by the host before unloading, and by the stop command; safe to call repeatedly.
    void onUnload() override;

    // Draws the settings page; the host calls it inside its GUI frame (settings/settings_page.cpp).
    void RenderSettings() override;

    // One frame of training: hold the car, count the tick, test the orientation, draw the
    // display (training/frame_check.cpp). Called only through the per-frame callback.
    void render(CanvasWrapper canvas);

private:
    // Logs the load line and registers the console commands and variables.
    void onLoad() override;

    // Registers the two commands and six variables (plugin/console_options.cpp).
    void registerConsoleOptions();

    // Sets up the next round, or replays the last one (training/round_setup.cpp).
    void reset();
};
PLUGINSDK_PLUGIN_BASE_END

// Times as the plugin's display writes them: seconds with two decimals, the rest cut off. The
// sandbox writes its times through the same functions, so that its lines read as the display.
#pragma once

#include "training_state.h"

#include <string>

// "%f" of the value with the last four characters cut: "1.42" for 1.4299. Not rounded: the
// digits past the second decimal are dropped.
std::string secondsText(double seconds);

// Ticks (a median may fall between two) as seconds at the training's tick rate, written so.
inline std::string tickSecondsText(double ticks) { return secondsText(static_cast<double>(ticksInSeconds(ticks))); }

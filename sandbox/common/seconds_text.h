// Times as the sandbox writes them, the way the plugin's display does: seconds with two decimals,
// the rest cut off.
#pragma once

#include <string>

namespace sandbox {

// "1.42" for 1.4299 s.
std::string secondsText(double seconds);
// Ticks (a median may fall between two) as seconds, at the training's tick rate, written the same
// way.
std::string tickSecondsText(double ticks);

}  // namespace sandbox

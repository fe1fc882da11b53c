#include "seconds_text.h"

#include "training_state.h"

#include <fmt/format.h>

namespace sandbox {

std::string secondsText(double seconds) {
    std::string text = fmt::format("{:f}", seconds);
    text.resize(text.size() > 4 ? text.size() - 4 : 0);
    return text;
}

std::string tickSecondsText(double ticks) {
    return secondsText(static_cast<float>(ticks) / static_cast<float>(TICKS_PER_SECOND));
}

}  // namespace sandbox

#include "round_record.h"

#include <algorithm>
#include <cmath>

namespace sandbox {

namespace {

constexpr const char* steererName[] = {"script", "keyboard", "pad", "autopilot"};

std::int16_t step(double value) {
    return static_cast<std::int16_t>(std::lround(std::clamp(value, -1.0, 1.0) * inputStepsPerUnit));
}

double unit(std::int16_t steps) { return static_cast<double>(steps) / inputStepsPerUnit; }

}  // namespace

std::string steererNames(std::uint8_t steererSet) {
    std::string names;
    for (int bit = 0; bit < 4; ++bit) {
        if (!(steererSet & (1u << bit))) continue;
        if (!names.empty()) names += '+';
        names += steererName[bit];
    }
    return names.empty() ? "none" : names;
}

AirInput quantised(AirInput input) {
    return AirInput{unit(step(input.pitch)), unit(step(input.yaw)), unit(step(input.roll))};
}

void appendInput(std::vector<std::uint8_t>& blob, AirInput input) {
    // Called once a tick while recording: one resize, no growth check per byte.
    const std::size_t at = blob.size();
    blob.resize(at + inputBytesPerTick);
    std::uint8_t* out = blob.data() + at;
    for (const double axis : {input.pitch, input.yaw, input.roll}) {
        const auto bits = static_cast<std::uint16_t>(step(axis));
        *out++ = static_cast<std::uint8_t>(bits & 0xffu);
        *out++ = static_cast<std::uint8_t>(bits >> 8);
    }
}

std::vector<AirInput> decodeInputs(const std::vector<std::uint8_t>& blob) {
    std::vector<AirInput> ticks;
    ticks.reserve(blob.size() / inputBytesPerTick);
    auto axis = [&blob](std::size_t at) {
        return unit(static_cast<std::int16_t>(static_cast<std::uint16_t>(blob[at] | (blob[at + 1] << 8))));
    };
    for (std::size_t at = 0; at + inputBytesPerTick <= blob.size(); at += inputBytesPerTick) {
        ticks.push_back(AirInput{axis(at), axis(at + 2), axis(at + 4)});
    }
    return ticks;
}

}  // namespace sandbox

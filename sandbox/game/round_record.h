// One finished round as the history keeps it, and the compact form of its per-tick inputs.
//
// Inputs are kept as 16-bit whole numbers per axis (value × 32767, rounded). The sandbox steers
// with the quantised values themselves (quantised()), so a round played back from its record
// turns the car exactly as it turned when it was played.
#pragma once

#include "air_control.h"

#include <pluginsdk.h>

#include <cstdint>
#include <string>
#include <vector>

namespace sandbox {

// Who gave the inputs of a tick. Values are bits, so a round keeps the set of all who steered it.
enum class Steerer : std::uint8_t {
    Script = 1,  // console lines: headless standard input, --script, the console window
    Keyboard = 2,
    Pad = 4,
    Autopilot = 8,
};

// "script", "keyboard+pad", ...: the set's members in the order of the enumeration.
std::string steererNames(std::uint8_t steererSet);

// Steps per unit of input in the stored form: -1, 0 and 1 are kept exactly.
inline constexpr double inputStepsPerUnit = 32767.0;
// Bytes per tick in the stored form: pitch, yaw, roll, each a little-endian 16-bit number.
inline constexpr std::size_t inputBytesPerTick = 6;

// The input as the stored form gives it back; clamped to -1..1 first.
AirInput quantised(AirInput input);
// Appends one tick to the stored form.
void appendInput(std::vector<std::uint8_t>& blob, AirInput input);
// The ticks of the stored form; a trailing partial tick is ignored.
std::vector<AirInput> decodeInputs(const std::vector<std::uint8_t>& blob);

struct RoundRecord {
    std::int64_t id = 0;         // given by the history when stored
    std::int64_t endedAtMs = 0;  // milliseconds since 1970-01-01 UTC
    int mode = 0;                // the plugin's training mode during the round
    int packRound = 0;           // 1 to 10 in the built-in pack, 0 otherwise
    Rotator start{};             // as the plugin placed the car
    Rotator target{};            // as its arrow showed it
    int ticks = 0;
    bool replay = false;  // the plugin repeated this orientation
    bool newBest = false;
    std::uint8_t steeredBy = 0;         // set of Steerer bits
    int difficulty = 0;                 // QLM_difficulty during the round
    std::vector<std::uint8_t> entropy;  // random bytes the plugin drew to set the round up
    // The numbers it made of them (random_draws.h), which set the same round up on every build;
    // none in a round of the pack, a round it repeated, and one recorded before they were kept.
    std::vector<std::int32_t> draws;
    std::vector<std::uint8_t> inputs;  // appendInput() form, one entry per tick
};

}  // namespace sandbox

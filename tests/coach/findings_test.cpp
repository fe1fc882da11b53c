// The findings' rules on small runs made by hand, where a rule's edge shows: an overshoot's rise
// counted from its low point, a gap par has too is no finding, and the largest comes first.
#include "findings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr float margin = 0.3f;

// A run whose tick i has input inputs[i] (pitch, yaw, roll) and nose error errors[i]; its roof
// error is the same.
sandbox::RoundRun run(const std::vector<sandbox::AirInput>& inputs, const std::vector<float>& errors) {
    sandbox::RoundRun made;
    made.setup.marginRadians = margin;
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        sandbox::RunTick tick;
        tick.input = inputs[i];
        tick.noseError = tick.roofError = errors[i];
        made.ticks.push_back(tick);
    }
    return made;
}

// `count` ticks of one input.
std::vector<sandbox::AirInput> held(sandbox::AirInput input, int count) {
    return std::vector<sandbox::AirInput>(static_cast<std::size_t>(count), input);
}

std::vector<sandbox::AirInput> operator+(std::vector<sandbox::AirInput> a, const std::vector<sandbox::AirInput>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Errors falling by `step` from `from` for `count` ticks.
std::vector<float> falling(float from, float step, int count) {
    std::vector<float> errors;
    errors.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) errors.push_back(from - step * static_cast<float>(i));
    return errors;
}

std::vector<float> operator+(std::vector<float> a, const std::vector<float>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::vector<std::string> texts(const std::vector<sandbox::Finding>& findings) {
    std::vector<std::string> out;
    out.reserve(findings.size());
    for (const sandbox::Finding& finding : findings) out.push_back(finding.text);
    return out;
}

TEST(Findings, EachRuleOnItsEdge) {
    const sandbox::AirInput up{1.0, 0.0, 0.0}, down{-1.0, 0.0, 0.0}, none{};
    // Par: pitch up for 20 ticks, the error falling straight into the margin.
    const sandbox::RoundRun par = run(held(up, 20), falling(2.0f, 0.1f, 20));
    // Within the margin first on tick 21.
    const std::vector<float> intoTheMargin = falling(2.0f, 0.1f, 17) + std::vector<float>{0.35f, 0.33f, 0.31f, 0.2f};
    struct Case {
        const char* what;
        sandbox::RoundRun round;
        std::vector<std::string> findings;
    };
    const Case cases[] = {
        {"falls to 0.40, coasts on while it grows for 14 ticks, then falls into the margin",
         run(held(up, 11) + held(none, 14) + held(up, 6),
             falling(2.0f, 0.16f, 11) + falling(0.45f, -0.05f, 14) + falling(1.0f, 0.15f, 6)),
         {"overshot: the nose error grew again for 14 ticks after reaching 0.40 rad"}},
        {"a rise from the start is no overshoot",
         run(held(down, 5) + held(up, 20), falling(2.0f, -0.1f, 5) + falling(2.4f, 0.11f, 20)),
         {"pitched down for 5 ticks where par pitches up"}},
        {"let go 4 ticks before the margin, where par holds on",
         run(held(up, 17) + held(none, 4), intoTheMargin),
         {"let go of pitch 4 ticks before the car was within the margin"}},
        {"late by 3 and reversed for 5: the larger first",
         run(held(none, 3) + held(down, 5) + held(up, 20), falling(2.0f, 0.0f, 8) + falling(2.0f, 0.1f, 20)),
         {"pitched down for 5 ticks where par pitches up", "started turning 3 ticks after par"}},
        {"par's own run", par, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(texts(sandbox::findFindings(c.round, par)), c.findings) << c.what;

    // A gap par has as well is none of the player's.
    const sandbox::RoundRun coasting = run(held(up, 17) + held(none, 4), intoTheMargin);
    EXPECT_EQ(texts(sandbox::findFindings(coasting, coasting)), std::vector<std::string>{});
}

}  // namespace

#include "autopilot_rounds.h"

#include "sandbox.h"
#include "stop_request.h"

#include <cstdio>

namespace freeplay {
namespace {

// A round that takes this long means the autopilot cannot finish it.
constexpr int autopilotGiveUpSeconds = 60;
constexpr int autopilotGiveUpTicks = autopilotGiveUpSeconds * static_cast<int>(sandbox::physicsTicksPerSecond);

}  // namespace

int playAutopilotRounds(sandbox::Sandbox& sandbox, int rounds) {
    sandbox.onRoundEnd = [](const sandbox::RoundReport& report) {
        std::printf("%s\n", sandbox::describe(report).c_str());
        std::fflush(stdout);
    };
    sandbox.startTraining();
    sandbox.setAutopilot(true);
    while (sandbox.roundsEnded() < rounds && !stopRequested()) {
        sandbox.runFrame();
        if (sandbox.roundTicks() > autopilotGiveUpTicks) {
            std::printf("The autopilot gave up on round %d after %d seconds\n", sandbox.roundsEnded() + 1,
                        autopilotGiveUpSeconds);
            return 1;
        }
    }
    return 0;
}

}  // namespace freeplay

#include "par_modes.h"

#include "console_names.h"
#include "par.h"
#include "sandbox.h"

#include <fmt/format.h>

#include <cstdio>
#include <optional>
#include <string>

namespace freeplay {

int printPackPars() {
    for (int row = 0; row < static_cast<int>(sandbox::packPars().size()); ++row) {
        std::printf("%s\n", sandbox::parLine(row).c_str());
    }
    return 0;
}

int computePackPars() {
    const std::string text = sandbox::computeParData([](int rowsDone) {
        std::fprintf(stderr, "freeplay: par of %d of %d pack rounds found\n", rowsDone,
                     static_cast<int>(sandbox::packPars().size()));
    });
    std::fputs(text.c_str(), stdout);
    return 0;
}

int playPackPars(sandbox::Sandbox& sandbox, int lastRow) {
    // The pack, played through once, at the difficulty par was found for.
    sandbox.runLine(fmt::format("{} 0; {} 0; {} {}", console_names::trainingMode, console_names::lockTraining,
                                console_names::difficulty, defaultDifficulty));
    sandbox.startTraining();
    sandbox.setAutopilot(false);
    std::optional<sandbox::RoundReport> ended;
    sandbox.onRoundEnd = [&ended](const sandbox::RoundReport& report) { ended = report; };
    for (int row = 0; row < lastRow; ++row) {
        const sandbox::PackPar& par = sandbox::packPars()[static_cast<std::size_t>(row)];
        ended.reset();
        for (int tick = 0; tick < par.ticks && !ended; ++tick) {
            sandbox.setInput(sandbox::inputAt(par.plan, tick));
            sandbox.runFrame();
        }
        if (!ended || ended->ticks != par.ticks || ended->packRound != row + 1) {
            std::printf("Pack round %d did not end on its par tick %d: %s\n", row + 1, par.ticks,
                        ended ? sandbox::describe(*ended).c_str() : "the round goes on");
            return 1;
        }
        std::printf("%s\n", sandbox::describe(*ended).c_str());
        std::fflush(stdout);
    }
    return 0;
}

}  // namespace freeplay

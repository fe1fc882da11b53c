// The line after a round that earns a better medal on its pack row than the row had before
// (medals.h): "Gold medal on pack round 3 (gold is 0.46 s or better)". The rows' medals so far are
// read from the history once, before any round of this run is recorded; each round then counts
// as it ends.
#pragma once

#include "medals.h"
#include "sandbox.h"

#include <array>

namespace sandbox {
class HistoryDb;
}  // namespace sandbox

namespace freeplay {

class MedalNotice : public sandbox::RoundListener {
public:
    // Listens to the sandbox's rounds until it goes; `history` gives the medals so far (a history
    // that cannot be read counts as none, and says so).
    MedalNotice(sandbox::Sandbox& sandbox, sandbox::HistoryDb& history);
    ~MedalNotice() override;
    MedalNotice(const MedalNotice&) = delete;
    MedalNotice& operator=(const MedalNotice&) = delete;

    void roundStarted(const Rotator&) override {}
    void ticked(sandbox::AirInput, sandbox::Steerer) override {}
    void roundEnded(const sandbox::RoundReport& report, std::optional<Rotator> target) override;

private:
    sandbox::Sandbox& sandbox_;
    std::array<sandbox::Medal, 10> best_{};  // by pack row, from row 1
};

}  // namespace freeplay

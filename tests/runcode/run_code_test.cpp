// Run codes: the code's form on runs made by hand, and sharing, exporting and verifying recorded
// rounds through the real freeplay program and plugin.
#include "freeplay_run.h"

#include "code_text.h"
#include "input_packing.h"
#include "playable_round.h"
#include "random_draws.h"
#include "round_run.h"
#include "run_code.h"
#include "run_verifier.h"

#include "entropy_tap.h"
#include "par.h"
#include "turn_search.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using sandbox::RunCode;
using testing_support::Args;
using testing_support::freeplayPath;
using testing_support::FreeplayResult;
using testing_support::runCommand;
using testing_support::runFreeplay;
using testing_support::scratchFolder;

std::vector<std::uint8_t> storedInputs(const std::vector<sandbox::AirInput>& inputs) {
    std::vector<std::uint8_t> stored;
    for (const sandbox::AirInput& input : inputs) sandbox::appendInput(stored, input);
    return stored;
}

// Pack row `row`'s par inputs (0 to 9) as a run of that row.
RunCode parRunCode(int row) {
    const sandbox::PackPar& par = sandbox::packPars()[static_cast<std::size_t>(row)];
    std::vector<sandbox::AirInput> inputs;
    inputs.reserve(static_cast<std::size_t>(par.ticks));
    for (int tick = 0; tick < par.ticks; ++tick) inputs.push_back(sandbox::inputAt(par.plan, tick));
    return RunCode{0, row + 1, defaultDifficulty, par.ticks, {}, storedInputs(inputs), {}};
}

// A pack row's run whose steps change on every axis every tick, as a pad's stick gives them.
RunCode padRunCode(int ticks, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> step(-0.02, 0.02);
    std::vector<sandbox::AirInput> inputs;
    sandbox::AirInput input{0.3, -0.5, 0.1};
    for (int tick = 0; tick < ticks; ++tick) {
        input = sandbox::quantised({input.pitch + step(random), input.yaw + step(random), input.roll + step(random)});
        inputs.push_back(input);
    }
    return RunCode{0, 4, 9, ticks, {}, storedInputs(inputs), {}};
}

void expectSameRun(const RunCode& decoded, const RunCode& run) {
    EXPECT_EQ(decoded.mode, run.mode);
    EXPECT_EQ(decoded.packRound, run.packRound);
    EXPECT_EQ(decoded.difficulty, run.difficulty);
    EXPECT_EQ(decoded.ticks, run.ticks);
    EXPECT_EQ(decoded.entropy, run.entropy);
    EXPECT_EQ(decoded.inputs, run.inputs);
    EXPECT_EQ(decoded.draws, run.draws);
}

// A pad's run of Endless Random (mode 1), with the numbers it drew: all six at their ranges'
// ends and between.
RunCode randomPadRunCode(int ticks, unsigned seed) {
    RunCode run = padRunCode(ticks, seed);
    run.mode = 1;
    run.packRound = 0;
    run.draws = {sandbox::pitchDraw.lowest, sandbox::turnDraw.highest, 0, sandbox::pitchDraw.highest, -12345,
                 sandbox::turnDraw.lowest};
    return run;
}

TEST(RunCode, ParRunsAndAPadsRunComeBackAsTheyWereWithinTheirLengths) {
    struct Case {
        RunCode run;
        std::size_t mostCharacters;  // for half a second (60 ticks) of it
    };
    std::vector<Case> cases;
    cases.reserve(11);
    for (int row = 0; row < 10; ++row) cases.push_back({parRunCode(row), 200});
    cases.push_back({padRunCode(60, 1), 600});
    cases.push_back({randomPadRunCode(60, 3), 600});
    // A keyboard's round recorded before its numbers were kept carries its bytes (48 of Linux's).
    RunCode withBytes = parRunCode(0);
    withBytes.mode = 1;
    withBytes.packRound = 0;
    withBytes.entropy.assign(48, 0x5A);
    cases.push_back({withBytes, 200});
    for (const Case& c : cases) {
        const std::string code = sandbox::encodeRunCode(c.run);
        EXPECT_TRUE(code.starts_with(sandbox::runCodePrefix)) << code;
        EXPECT_LE(code.size() * 60, c.mostCharacters * static_cast<std::size_t>(std::max(c.run.ticks, 60))) << code;
        const host::Expected<RunCode> decoded = sandbox::decodeRunCode(" " + code + "\n");
        ASSERT_TRUE(decoded) << decoded.error().message;
        expectSameRun(*decoded, c.run);
    }
}

TEST(RunCode, EveryCharacterChangedOrLeftOutIsRefusedAsDamaged) {
    const RunCode random = randomPadRunCode(30, 2);
    const std::string code = sandbox::encodeRunCode(random);
    const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    const std::size_t first = std::string(sandbox::runCodePrefix).size();
    for (std::size_t at = first; at < code.size(); ++at) {
        std::string cut = code;
        cut.erase(at, 1);
        const host::Expected<RunCode> shorter = sandbox::decodeRunCode(cut);
        ASSERT_FALSE(shorter) << at;
        EXPECT_TRUE(shorter.error().message.starts_with("the code is damaged (")) << shorter.error().message;
        for (const char other : alphabet) {
            if (other == code[at]) continue;
            std::string changed = code;
            changed[at] = other;
            const host::Expected<RunCode> decoded = sandbox::decodeRunCode(changed);
            ASSERT_FALSE(decoded) << at << " " << other;
            EXPECT_TRUE(decoded.error().message.starts_with("the code is damaged (")) << decoded.error().message;
        }
    }
}

TEST(RunCode, PayloadsThatHoldWhatNoRunCanAreRefusedWithTheirReason) {
    const RunCode run = parRunCode(2);
    const std::vector<std::uint8_t> good = sandbox::runCodePayload(run);
    auto with = [&good](std::size_t at, std::uint8_t byte) {
        std::vector<std::uint8_t> payload = good;
        payload[at] = byte;
        return payload;
    };
    std::vector<std::uint8_t> extra = good;
    extra.push_back(0);
    // A random round's: version, mode 1, row 0, difficulty, ticks, then its set-up at 5.
    const std::vector<std::uint8_t> random = sandbox::runCodePayload(randomPadRunCode(40, 5));
    std::vector<std::uint8_t> pitchPastItsRange = random;
    pitchPastItsRange[6] = 0xFF;
    pitchPastItsRange[7] = 0xFF;
    std::vector<std::uint8_t> cutInItsNumbers(random.begin(), random.begin() + 10);
    const struct {
        std::vector<std::uint8_t> payload;
        std::string why;
    } cases[] = {
        {with(0, 3), "the code was made by format version 3; this build reads version 2 and older"},
        {with(0, 0), "the code was made by format version 0; this build reads version 2 and older"},
        {with(5, 1), "the code is damaged (a round of the pack with drawn numbers)"},
        {with(5, 3), "the code is damaged (its random round's set-up is of no known kind)"},
        {pitchPastItsRange, "the code is damaged (its draw 1 is 49152, outside -16383 to 16383)"},
        {cutInItsNumbers, "the code is damaged (it ends inside a field)"},
        {with(2, 11), "the code is damaged (its pack row is past the pack's last)"},
        {with(3, 4), "the code is damaged (difficulty 4 is outside 5 to 25)"},
        {std::vector<std::uint8_t>(good.begin(), good.end() - 1), "the code is damaged (it ends inside a field)"},
        {extra, "the code is damaged (it holds bytes past its last tick's inputs)"},
        {{}, "the code is damaged (it holds no fields)"},
    };
    for (const auto& c : cases) {
        const host::Expected<RunCode> decoded = sandbox::decodeRunCode(sandbox::armourPayload(c.payload));
        ASSERT_FALSE(decoded) << c.why;
        EXPECT_EQ(decoded.error().message, c.why);
    }
    EXPECT_EQ(sandbox::decodeRunCode("QLMRUN.AAAA").error().message,
              "this is not a run code (one begins with \"qlmrun.\")");
}

// Rounds recorded by freeplay into a history of the test's own.
struct Recorded {
    std::filesystem::path folder, history, config;
    Args args() const { return testing_support::historyAndConfig(history, config); }
};

Recorded record(const std::string& script) {
    const std::filesystem::path folder = scratchFolder();
    Recorded recorded{folder, folder / "h.sqlite", folder / "c.cfg"};
    const FreeplayResult played = runFreeplay(script, recorded.args());
    EXPECT_EQ(played.exitCode, 0) << played.all();
    return recorded;
}

std::string share(const Recorded& recorded, int id) {
    const FreeplayResult shared = runCommand(Args(freeplayPath, "--share-run", id, recorded.args()));
    EXPECT_EQ(shared.exitCode, 0) << shared.all();
    EXPECT_EQ(shared.lines.size(), 1u) << shared.all();
    return shared.lines.empty() ? std::string() : shared.lines.front();
}

FreeplayResult verify(const std::string& codeOrFile) {
    return runCommand(Args(freeplayPath, "--verify-run", codeOrFile));
}

// The script that plays pack row 1 by its par inputs, a console line for each change, as keys
// held and let go do.
std::string parScript() {
    const sandbox::PackPar& par = sandbox::packPars()[0];
    std::string script = "QLM_enabled 1\nquelmara\n";
    for (int tick = 0; tick < par.ticks + 4; ++tick) {
        const sandbox::AirInput input = sandbox::inputAt(par.plan, tick);
        script += "sandbox_input " + std::to_string(input.pitch) + " " + std::to_string(input.yaw) + " " +
                  std::to_string(input.roll) + "\nsandbox_frames 1\n";
    }
    return script;
}

const std::string autopilotScript = "QLM_enabled 1\nsandbox_autopilot 1\nquelmara\nsandbox_frames 600\n";
const std::string randomScript = "QLM_training_mode 1\n" + autopilotScript;

TEST(RunCodes, ARecordedRoundSharedVerifiesThroughThePlugin) {
    const struct {
        std::string name;
        std::string script;
        int id;
        std::string verified;  // how the line begins
    } cases[] = {
        {"keys", parScript(), 1, "Verified: pack round 1, "},
        {"autopilot, pack", autopilotScript, 3, "Verified: pack round 3, "},
        {"autopilot, random, first", randomScript, 1, "Verified: a random round of training mode 1, "},
        {"autopilot, random, after a win", randomScript, 2, "Verified: a random round of training mode 1, "},
    };
    for (const auto& c : cases) {
        const Recorded recorded = record(c.script);
        const std::string code = share(recorded, c.id);
        const FreeplayResult verified = verify(code);
        EXPECT_EQ(verified.exitCode, 0) << c.name << "\n" << verified.all();
        ASSERT_EQ(verified.lines.size(), 1u) << c.name << "\n" << verified.all();
        EXPECT_TRUE(verified.lines[0].starts_with(c.verified)) << c.name << "\n" << verified.lines[0];
        EXPECT_TRUE(verified.lines[0].ends_with(", as claimed)")) << verified.lines[0];
    }
}

TEST(RunCodes, ATamperedCodeIsRefusedWithTheLineThatSaysWhy) {
    const Recorded recorded = record(autopilotScript);
    const std::string code = share(recorded, 3);
    const host::Expected<RunCode> run = sandbox::decodeRunCode(code);
    ASSERT_TRUE(run) << run.error().message;
    auto reclaimed = [&run](int ticks) {
        RunCode changed = *run;
        changed.ticks = ticks;
        changed.inputs.resize(static_cast<std::size_t>(ticks) * sandbox::inputBytesPerTick);
        return sandbox::encodeRunCode(changed);
    };
    std::string mistyped = code;
    mistyped[mistyped.size() / 2] = mistyped[mistyped.size() / 2] == 'A' ? 'B' : 'A';
    const int ticks = run->ticks;
    const std::string claimed = std::to_string(ticks);
    const struct {
        std::string code;
        std::string line;
    } cases[] = {
        {mistyped,
         "Not verified: the code is damaged (its check does not match: a character is mistyped, missing or extra)"},
        {reclaimed(ticks - 2), "Not verified: the plugin ended the round on tick " + claimed + ", not the claimed " +
                                   std::to_string(ticks - 2)},
        {reclaimed(ticks - 1),
         "Not verified: a round of pack row 3 cannot end on an odd tick, as " + std::to_string(ticks - 1) + " claims"},
        {reclaimed(ticks - 12), "Not verified: the round did not end within " + std::to_string(ticks - 10) +
                                    " ticks (claimed " + std::to_string(ticks - 12) + ")"},
        {sandbox::armourPayload([&run] {
             std::vector<std::uint8_t> payload = sandbox::runCodePayload(*run);
             payload[0] = 7;
             return payload;
         }()),
         "Not verified: the code was made by format version 7; this build reads version 2 and older"},
    };
    for (const auto& c : cases) {
        const FreeplayResult refused = verify(c.code);
        EXPECT_EQ(refused.exitCode, 1) << refused.all();
        EXPECT_EQ(refused.lines, std::vector<std::string>{c.line}) << refused.all();
    }
}

// The round as the history holds it, bytes and numbers drawn and all.
sandbox::RoundRecord recordedRound(const Recorded& recorded, int id) {
    const std::unique_ptr<sandbox::HistoryDb> history =
        sandbox::HistoryDb::openForReading(recorded.history, [](const std::string& line) { ADD_FAILURE() << line; });
    if (!history) return {};
    sandbox::PlayableRound read = sandbox::readPlayableRound(*history, id);
    EXPECT_TRUE(read.round) << read.refusal;
    return read.round.value_or(sandbox::RoundRecord{});
}

// A code as format version 1 wrote it: a random round's bytes where version 2 has its numbers.
std::string versionOneCode(const sandbox::RoundRecord& round) {
    std::vector<std::uint8_t> payload{1};
    sandbox::appendVarint(payload, sandbox::zigzag(round.mode));
    payload.push_back(static_cast<std::uint8_t>(round.packRound));
    payload.push_back(static_cast<std::uint8_t>(round.difficulty));
    sandbox::appendVarint(payload, static_cast<std::uint64_t>(round.ticks));
    sandbox::appendVarint(payload, round.entropy.size());
    payload.insert(payload.end(), round.entropy.begin(), round.entropy.end());
    sandbox::packInputs(round.inputs, payload);
    return sandbox::armourPayload(payload);
}

TEST(RunCodes, ARandomRoundsCodeCarriesItsNumbersAndOlderFormsStillVerify) {
    const Recorded recorded = record(randomScript);
    for (const int id : {1, 2}) {
        const sandbox::RoundRecord round = recordedRound(recorded, id);
        ASSERT_EQ(round.draws.size(), sandbox::mostDraws) << id;
        const std::string code = share(recorded, id);
        const host::Expected<RunCode> run = sandbox::decodeRunCode(code);
        ASSERT_TRUE(run) << run.error().message;
        EXPECT_EQ(run->draws, round.draws);
        EXPECT_TRUE(run->entropy.empty());
        // An autopilot's round: the pad's limit, 600 characters for half a second.
        EXPECT_LE(code.size() * 60, 600 * static_cast<std::size_t>(std::max(round.ticks, 60))) << code;
        sandbox::RoundRecord withoutNumbers = round;
        withoutNumbers.draws.clear();
        const std::string verifies[] = {code, versionOneCode(round),
                                        sandbox::encodeRunCode(sandbox::runCodeOf(withoutNumbers))};
        for (const std::string& each : verifies) {
            const FreeplayResult verified = verify(each);
            EXPECT_EQ(verified.exitCode, 0) << each << "\n" << verified.all();
            ASSERT_EQ(verified.lines.size(), 1u) << verified.all();
            EXPECT_TRUE(verified.lines[0].starts_with("Verified: a random round of training mode 1, ")) << each;
        }
        const host::Expected<RunCode> old = sandbox::decodeRunCode(verifies[1]);
        ASSERT_TRUE(old) << old.error().message;
        EXPECT_EQ(old->entropy, round.entropy);
        EXPECT_TRUE(old->draws.empty());
        // The start's pitch, or the target's roll, moved by half its range: another round.
        for (const std::size_t draw : {std::size_t{0}, std::size_t{5}}) {
            RunCode changed = *run;
            const sandbox::DrawRange range = sandbox::drawRanges(1)[draw];
            const std::int32_t half = (range.highest - range.lowest) / 2;
            changed.draws[draw] += changed.draws[draw] > 0 ? -half : half;
            const FreeplayResult refused = verify(sandbox::encodeRunCode(changed));
            EXPECT_EQ(refused.exitCode, 1) << refused.all();
            ASSERT_EQ(refused.lines.size(), 1u) << refused.all();
            EXPECT_TRUE(refused.lines[0].starts_with("Not verified: the round did not end within ") ||
                        refused.lines[0].starts_with("Not verified: the plugin ended the round on tick "))
                << refused.lines[0];
        }
        std::string mistyped = code;
        const std::size_t inNumbers = std::string(sandbox::runCodePrefix).size() + 10;
        mistyped[inNumbers] = mistyped[inNumbers] == 'A' ? 'B' : 'A';
        EXPECT_EQ(verify(mistyped).lines,
                  std::vector<std::string>{"Not verified: the code is damaged (its check does not match: a character "
                                           "is mistyped, missing or extra)"});
    }
}

TEST(RunCodes, AnExportedFileHoldsTheSharedCodeAndVerifies) {
    const Recorded recorded = record(autopilotScript);
    const std::string code = share(recorded, 4);
    const std::filesystem::path file = recorded.folder / "run.txt";
    const FreeplayResult exported = runCommand(Args(freeplayPath, "--export-run", 4, file, recorded.args()));
    EXPECT_EQ(exported.exitCode, 0) << exported.all();
    EXPECT_TRUE(exported.lines.empty()) << exported.all();
    EXPECT_EQ(testing_support::fileText(file), code + "\n");
    const FreeplayResult fromFile = verify(file.string());
    const FreeplayResult fromCode = verify(code);
    EXPECT_EQ(fromFile.exitCode, 0) << fromFile.all();
    EXPECT_EQ(fromFile.lines, fromCode.lines);
    ASSERT_EQ(fromFile.lines.size(), 1u) << fromFile.all();
    EXPECT_TRUE(fromFile.lines[0].starts_with("Verified: pack round 4, ")) << fromFile.lines[0];
}

TEST(RunCodes, ARoundOrFileThatIsNotThereIsOneLine) {
    const Recorded recorded = record(autopilotScript);
    const std::string history = recorded.history.string();
    const std::filesystem::path missing = recorded.folder / "missing.txt";
    const std::filesystem::path unwritable = recorded.folder / "no-folder" / "run.txt";
    const struct {
        Args args;
        std::string line;  // how it begins
    } cases[] = {
        {Args("--share-run", 99, recorded.args()), "freeplay: no round 99 in " + history},
        {Args("--export-run", 99, recorded.folder / "x.txt", recorded.args()), "freeplay: no round 99 in " + history},
        {Args("--export-run", 2, unwritable, recorded.args()), "freeplay: cannot write " + unwritable.string() + ": "},
        {Args("--verify-run", missing),
         "freeplay: " + missing.string() + " is neither a run code nor a file that holds one ("},
        {Args("--verify-run", "qlmrun.AAAA"), "Not verified: the code is damaged ("},
    };
    for (const auto& c : cases) {
        const FreeplayResult failed = runCommand(Args(freeplayPath) + c.args);
        EXPECT_EQ(failed.exitCode, 1) << failed.all();
        ASSERT_EQ(failed.lines.size(), 1u) << failed.all();
        EXPECT_TRUE(failed.lines[0].starts_with(c.line)) << c.line << "\n" << failed.lines[0];
    }
    EXPECT_FALSE(std::filesystem::exists(recorded.folder / "x.txt"));
    const FreeplayResult console =
        runFreeplay("sandbox_share_run 2\nsandbox_share_run 99\nsandbox_share_run two\n", recorded.args());
    EXPECT_TRUE(console.has(share(recorded, 2))) << console.all();
    EXPECT_TRUE(console.has("sandbox_share_run: no round 99 in " + history)) << console.all();
    EXPECT_TRUE(console.has("sandbox_share_run: usage: sandbox_share_run ID, the number of a recorded round"))
        << console.all();
}

// The run with its claim lowered by `ticks` and its inputs cut to match: a code whole to the
// reader, which only the plugin's playback can find out.
RunCode lowered(const RunCode& run, int ticks) {
    RunCode changed = run;
    changed.ticks -= ticks;
    changed.inputs.resize(static_cast<std::size_t>(changed.ticks) * sandbox::inputBytesPerTick);
    return changed;
}

// The tick the plugin's check accepts the run's car on when its round checks the other ticks than
// the run's (the coach's model of the check, round_run.h); nothing if it does not within the run.
std::optional<int> acceptedOnTheOtherTicks(const sandbox::VerifiedRun& verified, const RunCode& run) {
    const sandbox::RunSetup other =
        sandbox::endedRoundSetup(verified.start, verified.target, verified.difficulty, run.ticks + 1);
    const std::vector<sandbox::AirInput> inputs = sandbox::decodeInputs(run.inputs);
    return sandbox::playRun(other,
                            [&inputs](int tick) {
                                return tick < static_cast<int>(inputs.size())
                                           ? std::optional(inputs[static_cast<std::size_t>(tick)])
                                           : std::nullopt;
                            })
        .acceptedTick;
}

// A run that ended on tick M claimed as M - 2 is always refused: the round is set up checking the
// same ticks, and it did not end on M - 2. Claimed as M - 1 (its inputs cut to match), the round
// is set up checking the other ticks: a row after the pack's first never can (it follows a won
// round, which leaves the checks on even ticks), but a random round and the pack's first row,
// which the start command sets up on either, can. There the code is the very code of a run the
// plugin ends on M - 1, as a player's round would whose checks fell on those ticks: nothing in a
// code tells which ticks the player's round was checked on, so the verifier takes it then, and
// only then.
TEST(RunCodes, AClaimLoweredByTwoIsRefusedAndByOneOnlyVerifiesWhereThePluginWouldEndItThen) {
    host::Expected<std::unique_ptr<sandbox::RunVerifier>> verifier = sandbox::RunVerifier::load(QUELMARA_PLUGIN_PATH);
    ASSERT_TRUE(verifier) << verifier.error().message;
    constexpr int randomRounds = 4;
    std::vector<std::pair<std::string, RunCode>> runs;
    runs.reserve(10 + randomRounds);
    for (int row = 0; row < 10; ++row) runs.emplace_back(fmt::format("pack row {}'s par", row + 1), parRunCode(row));
    // Random rounds the autopilot played: the first set up by the start command, the others each
    // after a round won.
    if (sandbox::entropy::tapped()) {
        const Recorded recorded = record(randomScript);
        for (int id = 1; id <= randomRounds; ++id) {
            const host::Expected<RunCode> run = sandbox::decodeRunCode(share(recorded, id));
            ASSERT_TRUE(run) << run.error().message;
            runs.emplace_back(fmt::format("random round {}", id), *run);
        }
    }
    int takenAsTheOtherTicks = 0;
    for (const auto& [name, run] : runs) {
        SCOPED_TRACE(fmt::format("{}, tick {}", name, run.ticks));
        const host::Expected<sandbox::VerifiedRun> real = (*verifier)->verify(run);
        ASSERT_TRUE(real) << real.error().message;
        // A random round the autopilot won at once (its car starts inside the margin) has no two
        // ticks to take away.
        if (run.ticks < 2) continue;
        const host::Expected<sandbox::VerifiedRun> byTwo = (*verifier)->verify(lowered(run, 2));
        EXPECT_FALSE(byTwo) << "claimed " << run.ticks - 2 << ", verified";
        const bool eitherTicks = run.mode != 0 || run.packRound == 1;
        const bool pluginEndsItSooner = eitherTicks && acceptedOnTheOtherTicks(*real, run) == run.ticks - 1;
        const host::Expected<sandbox::VerifiedRun> byOne = (*verifier)->verify(lowered(run, 1));
        EXPECT_EQ(static_cast<bool>(byOne), pluginEndsItSooner)
            << "claimed " << run.ticks - 1 << ": " << (byOne ? "verified" : byOne.error().message);
        takenAsTheOtherTicks += byOne ? 1 : 0;
    }
    // Rows 2 to 10 never; which of the others can depends on their inputs.
    EXPECT_LE(takenAsTheOtherTicks, static_cast<int>(runs.size()) - 9);
}

// The verifier wins a round on its way to the run's whatever that round's target: the start
// command's first round is drawn afresh (here from numbers fed for it, among them targets the
// verifier once could not win, found by verifying real runs thousands of times), before the run's
// round, or before the frame after which the start command sets the run's round up.
TEST(RunCodes, ARandomRoundsCodeVerifiesWhateverTargetTheRoundOnTheWayHas) {
    if (!sandbox::entropy::tapped()) GTEST_SKIP() << "this build cannot feed the plugin's random draws";
    const Recorded recorded = record(randomScript);
    host::Expected<std::unique_ptr<sandbox::RunVerifier>> verifier = sandbox::RunVerifier::load(QUELMARA_PLUGIN_PATH);
    ASSERT_TRUE(verifier) << verifier.error().message;
    // Targets pointing nearly straight up or down, rolled nearly a quarter turn, both, and neither.
    const std::vector<std::int32_t> onTheWay[] = {
        {13560, -24820, 21302, 16209, 31055, 4043},
        {3165, 9637, 4235, -16274, 8480, 22985},
        {10082, -24247, 32116, -16347, 15287, 32085},
        {-3663, -21487, -3055, 16330, -25830, -27691},
        {-9996, -23310, 24374, 13485, -13293, 16047},
        {-15990, -25821, -8959, -242, -30995, -16295},
        {11780, 30895, 32733, 15791, 12190, -16386},
        {0, 0, 0, sandbox::pitchDraw.highest, -100, 16384},
        {0, 0, 0, 0, -100, 0},
    };
    for (const int id : {1, 2}) {
        const host::Expected<RunCode> run = sandbox::decodeRunCode(share(recorded, id));
        ASSERT_TRUE(run) << run.error().message;
        for (const std::vector<std::int32_t>& draws : onTheWay) {
            SCOPED_TRACE(
                fmt::format("round {} (tick {}), the round on the way's target pitch {}", id, run->ticks, draws[3]));
            const host::Expected<std::vector<std::uint8_t>> bytes = sandbox::bytesForDraws(1, draws);
            ASSERT_TRUE(bytes) << bytes.error().message;
            sandbox::entropy::feed(*bytes);
            const host::Expected<sandbox::VerifiedRun> verified = (*verifier)->verify(*run);
            sandbox::entropy::stopFeeding();
            EXPECT_TRUE(verified) << verified.error().message;
        }
    }
}

}  // namespace

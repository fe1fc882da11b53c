/*
 * Connects the console to the board client: commands to name the player and submit a recorded
 * round, a setting for the address, and a switch that submits new bests by themselves. The address
 * setting is read again through client() before commands and whenever results are taken, so a
 * change needs no command of its own. Answers come back as console lines, from callbacks run when
 * results are taken. In a run that waits for results, each command finishes its requests before it
 * returns.
 */
#include "board_commands.h"

#include "path_text.h"
#include "run_code.h"
#include "run_sharing.h"
#include "window_variables.h"

#include "number_text.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>

namespace sandbox {

namespace {

// Ignores case, so "Ann" and "ann" match; names of different lengths never do. The unsigned char
// parameters matter, as tolower is undefined for negative values.
bool sameName(const std::string& a, const std::string& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

std::string listedLine(const std::string& board, const std::string& what, const ListedRun& run) {
    return fmt::format("Board {}: {} verified, pack round {} in {} s, rank {}", board, what, run.row, run.seconds,
                       run.rank);
}

}  // namespace

void registerBoardVariables(host::CommandOwner& owner) {
    owner.addVariable(
        savedVariable(boardUrlVariable, "", "The leaderboard server: http://HOST:PORT, or empty for none"));
    owner.addVariable(
        savedSwitch(boardAutoSubmitVariable, "0", "1: a new best on a pack row is submitted to the board as it ends"));
}

BoardCommands::BoardCommands(Sandbox& sandbox, BoardKeys keys, HistoryDb* history, HistoryWriter* writer)
    : sandbox_(sandbox), client_(std::move(keys)), history_(history), writer_(writer), commands_(sandbox.host()) {
    // The lambdas here and the writer's hook hold this, so the object must stay at its address
    // while they are registered.
    commands_.addCommand(boardNameCommand,
                         "sandbox_board_name [NAME]: names you at the board once, keeping its key; alone, says who "
                         "you are there",
                         [this](const std::vector<std::string>& words) { nameCommand(words); });
    commands_.addCommand(boardSubmitCommand,
                         "sandbox_board_submit ID: submits recorded round ID to the board and says its rank",
                         [this](const std::vector<std::string>& words) { submitCommand(words); });
    if (writer_) writer_->onHandedOver = [this](const RoundRecord& round) { roundHandedOver(round); };
    sandbox_.addPendingResults(this);
    static_cast<void>(client());  // the board the settings name, from the start
}

// Takes back what the constructor hooked up outside this object, so that neither the sandbox nor
// the writer calls into it once it is gone.
BoardCommands::~BoardCommands() {
    sandbox_.removePendingResults(this);
    if (writer_) writer_->onHandedOver = nullptr;
}

void BoardCommands::say(const std::string& line) { sandbox_.host().console().log(line); }

BoardClient& BoardCommands::client() {
    host::Console& console = sandbox_.host().console();
    // A variable that is not registered counts as an empty address, which means no board.
    const host::Variable* variable = console.variable(boardUrlVariable);
    const std::string address = variable ? variable->value : std::string();
    if (const host::Expected<> used = client_.useAddress(address); !used) {
        // Put back: the board stays the one in use before.
        const std::string before = client_.address() ? client_.address()->text : std::string();
        say(fmt::format("{}: {}; the board stays {}", boardUrlVariable, used.error().message,
                        before.empty() ? "none" : before));
        // Without this the refused address would be tried again at the next call, and the same
        // failure said each time results are taken. The text put back equals the client's own, so
        // the next useAddress returns early.
        console.setValue(console.find(boardUrlVariable), before);
    }
    return client_;
}

// Takes up a changed address first; requests sent to the earlier board are still waited for and
// polled, as the client keeps its transport.
void BoardCommands::takeResults(bool wait) {
    static_cast<void>(client());
    if (wait) client_.finish();
    client_.poll();
}

// Where the sandbox does not wait, the answer comes through a later takeResults instead.
void BoardCommands::waitIfHeadless() {
    if (sandbox_.waitsForResults()) client_.finish();
}

void BoardCommands::sayWhoYouAre() {
    const std::optional<BoardAddress>& board = client().address();
    if (!board) return say(fmt::format("{}: {}", boardNameCommand, noBoardLine));
    const host::Expected<std::optional<BoardIdentity>> named = client_.identity();
    if (!named) return say(fmt::format("{}: {}", boardNameCommand, named.error().message));
    // The outer Expected says whether the keys could be read, the inner optional whether a name is
    // kept there.
    if (!*named) {
        return say(fmt::format("You have not named yourself at {} yet: {} NAME", board->text, boardNameCommand));
    }
    say(fmt::format("You are {} at {}", (*named)->name, board->text));
}

void BoardCommands::nameCommand(const std::vector<std::string>& words) {
    // The first word is the command itself, so one word means no name was given.
    if (words.size() == 1) return sayWhoYouAre();
    if (words.size() != 2) return say(fmt::format("{}: usage: {} NAME", boardNameCommand, boardNameCommand));
    const std::string& name = words[1];
    BoardClient& board = client();
    // With no board set this is empty rather than a failure; registerName below then reports at
    // once that there is none.
    const host::Expected<std::optional<BoardIdentity>> named = board.identity();
    if (!named) return say(fmt::format("{}: {}", boardNameCommand, named.error().message));
    if (*named) {
        // Asking for the name already held, in any case, is no error: it just says who the player
        // is.
        if (sameName((*named)->name, name)) return sayWhoYouAre();
        return say(fmt::format("{}: you are {} at {} already; the board keeps that name for you (its key is in {})",
                               boardNameCommand, (*named)->name, board.address()->text, utf8Text(board.keys().file())));
    }
    // The name is captured by value, because words belongs to the caller and may be gone when the
    // answer comes.
    board.registerName(name, [this, name, file = utf8Text(board.keys().file())](host::Expected<Registration> taken) {
        if (!taken) return say(fmt::format("{}: {} is not yours: {}", boardNameCommand, name, taken.error().message));
        say(fmt::format("You are {} at the board now; its key is kept in {}, which is yours alone", taken->name, file));
    });
    waitIfHeadless();
}

void BoardCommands::submitCommand(const std::vector<std::string>& words) {
    // Exactly one argument that reads as a number of 1 or more; "0", "-3" and "abc" all get the
    // usage line.
    const std::optional<std::int64_t> id = words.size() == 2 ? parseNumber<std::int64_t>(words[1]) : std::nullopt;
    if (!id || *id < 1) {
        return say(
            fmt::format("{}: usage: {} ID, the number of a recorded round", boardSubmitCommand, boardSubmitCommand));
    }
    // Made once and put before each later reason, including one that comes with the board's
    // answer, so that every failure names the round.
    const std::string refused = fmt::format("{}: round {} not submitted: ", boardSubmitCommand, *id);
    if (!history_) return say(refused + "this run reads no round history");
    const host::Expected<std::string> code = shareRun(*history_, *id);
    if (!code) return say(refused + code.error().message);
    submitCode(*code, fmt::format("round {}", *id), refused);
    waitIfHeadless();
}

void BoardCommands::roundHandedOver(const RoundRecord& round) {
    const pluginsdk::ObjectId automatic = sandbox_.host().console().find(boardAutoSubmitVariable);
    // Any value but 1 leaves automatic submission off, as does a missing variable.
    if (!automatic || sandbox_.host().console().intValue(automatic) != 1) return;
    // Only a new best played by the player on a pack round goes out: a replay is left out, and so
    // is a round whose pack number is below 1.
    if (!round.newBest || round.replay || round.packRound < 1) return;
    submitCode(encodeRunCode(runCodeOf(round)), "your new best",
               fmt::format("Board: your new best on pack round {} not submitted: ", round.packRound));
    // Said once the frame that ended the round is done, after the round's own line.
    sandbox_.atTopLevel([this] { waitIfHeadless(); });
}

void BoardCommands::submitCode(const std::string& code, const std::string& what, const std::string& refusedPrefix) {
    BoardClient& board = client();
    // Taken now, so that the line names the board the run was sent to even if the setting changes
    // before the answer.
    const std::string address = board.address() ? board.address()->text : std::string();
    board.submit(code, [this, address, what, refusedPrefix](host::Expected<ListedRun> listed) {
        say(listed ? listedLine(address, what, *listed) : refusedPrefix + listed.error().message);
    });
}

}  // namespace sandbox

#include "leaderboard_window.h"

#include "medals.h"
#include "window_variables.h"

#include "console_names.h"

#include <fmt/format.h>
#include <imgui.h>

#include <tuple>

namespace sandbox {

namespace {

const ImVec2 firstUseSize = {495.0f, 600.0f};
// First shown folded below the Progress window's folded title, clear of the host's windows.
const ImVec2 firstUsePosition = {8.0f, 34.0f};
constexpr float windowOpacity = 0.96f;
constexpr ImGuiTableFlags tableFlags = ImGuiTableFlags_RowBg | ImGuiTableFlags_SizingStretchProp;

// "gold", or nothing where a run of that row at that difficulty earns none (medals.h).
std::string medalWord(int packRow, int ticks, int difficulty) {
    const std::optional<Medal> medal = packMedal(packRow, ticks, difficulty);
    return medal && *medal != Medal::None ? medalName(*medal) : "";
}

int playedDifficulty(const host::Console& console) {
    const pluginsdk::ObjectId id = console.find(console_names::difficulty);
    return id ? console.intValue(id) : defaultDifficulty;
}

}  // namespace

struct LeaderboardWindow::Shown {
    // What was asked for last: the board, the player and the difficulty.
    std::string board;
    std::string player;
    int difficulty = -1;
    std::optional<PackBoard> pack;
    std::optional<PlayerBests> bests;
    std::string problem;  // the line of the last answer that gave nothing
    int waiting = 0;      // requests under way
};

LeaderboardWindow::LeaderboardWindow(Sandbox& sandbox, BoardCommands& board)
    : sandbox_(sandbox), board_(board), shown_(std::make_shared<Shown>()) {}

LeaderboardWindow::~LeaderboardWindow() = default;

void LeaderboardWindow::refresh() {
    BoardClient& client = board_.client();
    Shown& shown = *shown_;
    shown.board = client.address() ? client.address()->text : std::string();
    const host::Expected<std::optional<BoardIdentity>> named = client.identity();
    shown.player = named && *named ? (*named)->name : std::string();
    shown.difficulty = playedDifficulty(sandbox_.host().console());
    shown.problem = named ? std::string() : named.error().message;
    if (shown.board.empty()) return;
    const std::weak_ptr<Shown> alive = shown_;
    ++shown.waiting;
    client.packBoard(shown.difficulty, [alive](host::Expected<PackBoard> pack) {
        const std::shared_ptr<Shown> into = alive.lock();
        if (!into) return;
        --into->waiting;
        if (pack) into->pack = std::move(*pack);
        if (!pack) into->problem = pack.error().message;
    });
    if (shown.player.empty()) return shown.bests.reset();
    ++shown.waiting;
    client.playerBests(shown.player, [alive](host::Expected<PlayerBests> bests) {
        const std::shared_ptr<Shown> into = alive.lock();
        if (!into) return;
        --into->waiting;
        if (bests) into->bests = std::move(*bests);
        if (!bests) into->problem = bests.error().message;
    });
}

void LeaderboardWindow::raceRecord(int packRow) {
    if (!shown_->pack) return;
    for (const BoardRow& row : shown_->pack->rows) {
        if (row.row != packRow || row.top.empty()) continue;
        const TopRun record = row.top.front();
        const std::weak_ptr<Shown> alive = shown_;
        ++shown_->waiting;
        board_.client().runCode(record.run, [this, alive, record, packRow](host::Expected<std::string> code) {
            const std::shared_ptr<Shown> into = alive.lock();
            if (!into) return;
            --into->waiting;
            host::Console& console = sandbox_.host().console();
            if (!code) {
                into->problem = code.error().message;
                return console.log(fmt::format("Leaderboard: {}", code.error().message));
            }
            console.log(fmt::format("Leaderboard: racing {}'s record on pack round {}, {} s", record.name, packRow,
                                    record.seconds));
            console.setValue(console.find(ghostVariable), "run " + *code);
        });
    }
}

void LeaderboardWindow::drawRow(int index) {
    const BoardRow& row = shown_->pack->rows[static_cast<std::size_t>(index)];
    const int difficulty = shown_->pack->difficulty;
    ImGui::PushID(row.row);
    ImGui::Text("Pack round %d", row.row);
    ImGui::SameLine();
    if (row.top.empty()) ImGui::BeginDisabled();
    if (ImGui::Button("Race the record")) raceRecord(row.row);
    if (row.top.empty()) ImGui::EndDisabled();
    ImGui::SameLine();
    std::string mine = shown_->player.empty() ? "" : "You: no run here yet";
    if (shown_->bests) {
        for (const PlayerBest& best : shown_->bests->bests) {
            if (best.row != row.row || best.difficulty != difficulty) continue;
            const std::string medal = medalWord(row.row, best.ticks, difficulty);
            mine = fmt::format("You: rank {}, {} s{}{}", best.rank, best.seconds, medal.empty() ? "" : ", ", medal);
        }
    }
    ImGui::TextUnformatted(mine.c_str());
    if (row.top.empty()) {
        ImGui::TextDisabled("No run yet");
    } else if (ImGui::BeginTable("top", 4, tableFlags)) {
        for (const TopRun& run : row.top) {
            ImGui::TableNextRow();
            ImGui::TableNextColumn();
            ImGui::Text("%d", run.rank);
            ImGui::TableNextColumn();
            ImGui::TextUnformatted(run.name.c_str());
            ImGui::TableNextColumn();
            ImGui::Text("%s s", run.seconds.c_str());
            ImGui::TableNextColumn();
            ImGui::TextUnformatted(medalWord(row.row, run.ticks, difficulty).c_str());
        }
        ImGui::EndTable();
    }
    ImGui::PopID();
}

void LeaderboardWindow::drawPackSums() {
    ImGui::Separator();
    ImGui::TextWrapped("The pack: each player's bests summed, for those with a run on every row");
    if (shown_->pack->pack.empty()) return ImGui::TextDisabled("Nobody has a run on every row yet");
    if (!ImGui::BeginTable("pack", 3, tableFlags)) return;
    for (const PackSum& sum : shown_->pack->pack) {
        ImGui::TableNextRow();
        ImGui::TableNextColumn();
        ImGui::Text("%d", sum.rank);
        ImGui::TableNextColumn();
        ImGui::TextUnformatted(sum.name.c_str());
        ImGui::TableNextColumn();
        ImGui::Text("%s s", sum.seconds.c_str());
    }
    ImGui::EndTable();
}

void LeaderboardWindow::drawRows() {
    const Shown& shown = *shown_;
    ImGui::Text("%s, difficulty %d", shown.board.c_str(), shown.difficulty);
    if (shown.player.empty()) {
        ImGui::TextUnformatted("Name yourself to submit runs: sandbox_board_name NAME at the console");
    } else {
        ImGui::Text("You are %s", shown.player.c_str());
    }
    if (ImGui::Button("Refresh")) refresh();
    ImGui::SameLine();
    if (shown.waiting > 0) ImGui::TextDisabled("Asking the board ...");
    if (shown.waiting == 0 && !shown.problem.empty()) ImGui::TextWrapped("%s", shown.problem.c_str());
    ImGui::Separator();
    if (!shown.pack) return;
    for (int index = 0; index < static_cast<int>(shown.pack->rows.size()); ++index) drawRow(index);
    drawPackSums();
}

void LeaderboardWindow::draw() {
    BoardClient& client = board_.client();
    const std::string board = client.address() ? client.address()->text : std::string();
    const host::Expected<std::optional<BoardIdentity>> named = client.identity();
    const std::string player = named && *named ? (*named)->name : std::string();
    if (std::tie(board, player) != std::tie(shown_->board, shown_->player) ||
        playedDifficulty(sandbox_.host().console()) != shown_->difficulty) {
        // Nothing of the board or the player shown before stays on screen.
        shown_->pack.reset();
        shown_->bests.reset();
        refresh();
    }
    ImGui::SetNextWindowSize(firstUseSize, ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowPos(firstUsePosition, ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowCollapsed(true, ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowBgAlpha(windowOpacity);
    if (!ImGui::Begin("Leaderboard")) return ImGui::End();
    if (board.empty()) {
        ImGui::TextWrapped(
            "No board is set. Start freeplay with --board URL, or type sandbox_board_url URL at the "
            "console; then sandbox_board_name NAME names you there.");
    } else {
        drawRows();
    }
    ImGui::End();
}

}  // namespace sandbox

// A quelmara-board of a test's own on 127.0.0.1 (SQLite in the test's scratch folder, one
// verifying worker), and its players, each with a history, settings and keys' file of their own.
#pragma once

#include "board_server.h"
#include "freeplay_run.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <memory>
#include <string>

namespace testing_support {

struct BoardPlayer {
    std::filesystem::path folder;

    [[nodiscard]] Args files() const { return historyAndConfig(folder / "h.sqlite", folder / "c.cfg"); }
    [[nodiscard]] std::filesystem::path keys() const { return folder / "c.board-keys.json"; }
    // freeplay headless with the script on its standard input; it is to exit 0.
    [[nodiscard]] FreeplayResult play(const std::string& script, const Args& more = Args()) const {
        FreeplayResult result = runFreeplay(script, files() + more);
        EXPECT_EQ(result.exitCode, 0) << result.all();
        return result;
    }
};

class BoardTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = scratchFolder();
        server_ = std::make_unique<BoardServer>(
            Args("--db", "sqlite:" + (folder_ / "board.db").string(), "--workers", 1), folder_);
        ASSERT_TRUE(server_->listening()) << server_->output();
    }
    void TearDown() override {
        server_.reset();
        std::filesystem::remove_all(folder_);
    }

    [[nodiscard]] BoardPlayer player(const std::string& name) const {
        std::filesystem::create_directories(folder_ / name);
        return BoardPlayer{folder_ / name};
    }
    // freeplay's option for this board.
    [[nodiscard]] Args onTheBoard() const { return Args("--board", server_->address()); }
    // The board's JSON answer to a GET; null where there is none.
    [[nodiscard]] nlohmann::json get(const std::string& path) const {
        const httplib::Result result = server_->client().Get(path);
        return result ? nlohmann::json::parse(result->body, nullptr, false) : nlohmann::json();
    }

    std::filesystem::path folder_;
    std::unique_ptr<BoardServer> server_;
};

}  // namespace testing_support

// The simulated host: console, game, canvas, frames and the plugins it has loaded.
//
// Index
//   Host::loadPlugin / unloadPlugin   load a plugin library by path, or take it away again
//   Host::executeCommand              run a console line, as a user or a plugin would
//   Host::runFrame                    run the queued closures, then every drawable once
//   Host::writeConfig / rememberConfigLine / saveConfigIfChanged   the configuration file
//   Host::console / game / canvas     the parts, for inspection and for the sandbox
//
// Everything runs on the caller's thread, which plays the host's game thread.
#pragma once

#include "console.h"
#include "failure.h"
#include "game_world.h"
#include "recording_canvas.h"

#include <pluginsdk.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace host {

class LoadedPlugin;

// One console line that ran, with the flag it was run with and who ran it.
struct ExecutedLine {
    std::string line;
    bool logged = true;
    OwnerId from = hostOwner;
};

inline std::size_t historyBytes(const ExecutedLine& entry) { return entry.line.size(); }

class Host {
public:
    Host();
    ~Host();
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    Console& console() { return console_; }
    GameWorld& game() { return game_; }
    RecordingCanvas& canvas() { return canvas_; }

    // Loads a plugin library and calls its onLoad. On failure nothing is loaded, and the failure's
    // message is the console line that was logged for it ("Failed to load plugin PATH: why").
    [[nodiscard]] Expected<> loadPlugin(const std::filesystem::path& path);
    // Unloads the plugin of that class name: onUnload, every registration removed, deleteMe,
    // library closed. Requested while plugin code is running (from a plugin's command, handler,
    // closure or drawable), it happens as soon as none is: at the latest when the console command
    // that asked for it ends, so that a line may unload a plugin and load it again.
    // False when no such plugin is loaded.
    [[nodiscard]] bool unloadPlugin(const std::string& className);
    // Unloads every plugin, newest first.
    void unloadAll();
    std::vector<std::string> loadedPlugins() const;
    LoadedPlugin* plugin(const std::string& className);

    // Runs a console line through the console, as typed or as a plugin's executeCommand.
    void executeCommand(const std::string& line, bool logged = true, OwnerId from = hostOwner);
    // The newest lines run (maxExecutedLines of them, maxExecutedBytes in all).
    const BoundedHistory<ExecutedLine>& executedLines() const { return executed_; }
    static constexpr std::size_t maxExecutedLines = 4096;
    static constexpr std::size_t maxExecutedBytes = std::size_t{4} * 1024 * 1024;

    // Registers a plugin's variable. When the configuration file holds a value for it (see
    // rememberConfigLine), that value is stored at once, and its change handlers hear of it once
    // the plugin's registering code has returned, as they would had the file's line run then.
    pluginsdk::ObjectId registerVariable(OwnerId owner, VariableDefinition definition);

    // One frame: the closures queued with Execute since the last frame, in order, then every
    // drawable once with the recording canvas (which forgets the previous frame first).
    void runFrame();
    // The two halves of a frame, for a host that works between them (the sandbox simulates the
    // game before drawing). runFrame() is runQueuedClosures() then drawFrame().
    void runQueuedClosures();
    void drawFrame();
    std::uint64_t frameCount() const { return frames_; }
    std::size_t drawableCount() const { return drawables_.size(); }
    std::size_t queuedClosureCount() const { return queued_.size(); }

    // Where writeconfig writes; empty keeps the text in memory only (savedConfig()).
    void setConfigPath(std::filesystem::path path) { configPath_ = std::move(path); }
    const std::filesystem::path& configPath() const { return configPath_; }
    // Writes the marked variables, keeping the file's lines for variables not registered now (a
    // plugin's, while it is unloaded), under a lock and atomically (see rewriteFile). False, with a
    // console line, when the file cannot be written.
    [[nodiscard]] bool writeConfig();
    const std::string& savedConfig() const { return savedConfig_; }
    // Notes one line of the configuration file as read at start; a variable it sets takes the
    // value when it is registered again later (after an unload). Only with a configuration path.
    void rememberConfigLine(std::string_view line);
    // Whether a marked variable changed since the file was last read or written.
    bool configChanged() const;
    // At a clean exit: writes the file once if configChanged(). False, with a console line
    // ("Settings: not saved in PATH: why"), when that write failed.
    [[nodiscard]] bool saveConfigIfChanged();

    // A fresh owner id for registrations that are not a plugin's (see CommandOwner). Ids are
    // never reused, so removing one owner's registrations leaves every other owner's alone.
    OwnerId newOwner() { return nextOwner_++; }

    // Called by plugin sessions.
    void addDrawable(OwnerId owner, pluginsdk::DrawableCallback callback);
    void queueClosure(OwnerId owner, GameWrapper* gameWrapper, pluginsdk::ExecuteCallback callback);

private:
    struct Drawable {
        OwnerId owner;
        pluginsdk::DrawableCallback callback;
    };
    struct Queued {
        OwnerId owner;
        GameWrapper* gameWrapper;
        pluginsdk::ExecuteCallback callback;
    };
    // Marks a stretch in which plugin code may be on the stack; unloads wait until it ends.
    class Dispatch;

    void removeOwner(OwnerId owner);
    // The file's text with the marked variables merged in.
    std::string mergedConfig(const std::string& current) const;
    // writeConfig, its line where the file cannot be written beginning with `failed`.
    [[nodiscard]] bool writeConfigSaying(std::string_view failed);
    bool pluginCodeRunning() const { return dispatchDepth_ > 0 || console_.pluginCallDepth() > 0; }
    void unloadNow(const std::string& className);
    // Unloads what was asked for meanwhile and tells handlers of restored values.
    void finishPendingWork();

    Console console_;
    GameWorld game_;
    RecordingCanvas canvas_;
    std::vector<std::unique_ptr<LoadedPlugin>> plugins_;
    std::vector<Drawable> drawables_;
    std::vector<Queued> queued_;
    BoundedHistory<ExecutedLine> executed_{maxExecutedLines, maxExecutedBytes};
    std::vector<std::string> pendingUnloads_;
    int dispatchDepth_ = 0;
    OwnerId nextOwner_ = 1;
    std::uint64_t frames_ = 0;
    std::filesystem::path configPath_;
    std::string savedConfig_;
    // The values the file holds for each variable, as last read or written, and the names among
    // them whose value came from a variable unloaded since with a change not yet written.
    std::map<std::string, std::string, std::less<>> fileValues_;
    std::set<std::string, std::less<>> unsavedNames_;
};

}  // namespace host

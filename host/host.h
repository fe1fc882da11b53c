// The simulated host: console, game, canvas, frames and the plugins it has loaded.
//
// Index
//   Host::loadPlugin / unloadPlugin   load a plugin library by path, or take it away again
//   Host::executeCommand              run a console line, as a user or a plugin would
//   Host::runFrame                    run the queued closures, then every drawable once
//   Host::console / game / canvas     the parts, for inspection and for the sandbox
//
// Everything runs on the caller's thread, which plays the host's game thread.
#pragma once

#include "console.h"
#include "game_world.h"
#include "recording_canvas.h"

#include <pluginsdk.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace host {

class LoadedPlugin;

// One console line that ran, with the flag it was run with and who ran it.
struct ExecutedLine {
    std::string line;
    bool logged = true;
    OwnerId from = hostOwner;
};

class Host {
public:
    Host();
    ~Host();
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    Console& console() { return console_; }
    GameWorld& game() { return game_; }
    RecordingCanvas& canvas() { return canvas_; }

    // Loads a plugin library and calls its onLoad. On failure nothing is loaded, the reason is
    // logged as one console line and returned.
    std::optional<std::string> loadPlugin(const std::filesystem::path& path);
    // Unloads the plugin of that class name: onUnload, every registration removed, deleteMe,
    // library closed. Requested from inside a plugin callback, it happens once that call returns.
    // False when no such plugin is loaded.
    bool unloadPlugin(const std::string& className);
    // Unloads every plugin, newest first.
    void unloadAll();
    std::vector<std::string> loadedPlugins() const;
    LoadedPlugin* plugin(const std::string& className);

    // Runs a console line through the console, as typed or as a plugin's executeCommand.
    void executeCommand(const std::string& line, bool logged = true, OwnerId from = hostOwner);
    const std::vector<ExecutedLine>& executedLines() const { return executed_; }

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
    // plugin's, while it is unloaded). Atomic: a new file beside the old one, then a rename.
    // False, with a console line, when the file cannot be written.
    bool writeConfig();
    const std::string& savedConfig() const { return savedConfig_; }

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
    bool replaceFile(const std::filesystem::path& path, const std::string& text);
    void unloadNow(const std::string& className);
    void finishPendingUnloads();

    Console console_;
    GameWorld game_;
    RecordingCanvas canvas_;
    std::vector<std::unique_ptr<LoadedPlugin>> plugins_;
    std::vector<Drawable> drawables_;
    std::vector<Queued> queued_;
    std::vector<ExecutedLine> executed_;
    std::vector<std::string> pendingUnloads_;
    int dispatchDepth_ = 0;
    OwnerId nextOwner_ = 1;
    std::uint64_t frames_ = 0;
    std::filesystem::path configPath_;
    std::string savedConfig_;
};

}  // namespace host

// Recording the rounds into the round history while freeplay plays, and serving their playbacks;
// and where that history is.
#pragma once

#include <filesystem>
#include <memory>

namespace sandbox {
class Sandbox;
class HistoryDb;
class PlaybackCommand;
class HistoryWriter;
}  // namespace sandbox

namespace freeplay {

struct Options;

// The history the options name: --history, or the user's default one; empty where there is no
// default (noDefaultHistory says why).
std::filesystem::path historyPath(const Options& options);
// Why there is no default history, where historyPath is empty.
#if defined(_WIN32)
inline constexpr char noDefaultHistory[] = "there is no default history, as APPDATA is not set";
#else
inline constexpr char noDefaultHistory[] = "there is no default history, as neither XDG_DATA_HOME nor HOME is set";
#endif

// Records every round that ends while it lives and serves sandbox_replay. Create it after the
// plugin is loaded and the configuration read; destroy it before the sandbox.
class Recording {
public:
    // Records into the history the options name, unless they ask for none (--no-history,
    // --play-par). A history that cannot be opened has said why, and nothing is recorded; one
    // that another program holds locked is opened once it is free.
    Recording(sandbox::Sandbox& sandbox, const Options& options);
    ~Recording();
    Recording(const Recording&) = delete;
    Recording& operator=(const Recording&) = delete;

    // Call at a clean exit, before the settings are saved: waits for the work the window's
    // console commands left running and says its lines, stops a playback in progress (the
    // plugin's variables return to what they were before it) and waits for the rounds handed
    // over to be recorded. False when a round could not be recorded (what was lost has been said).
    [[nodiscard]] bool finish();

    // A connection to the history recorded into, for reading (the writer has one of its own), and
    // what plays its rounds back; null when nothing is recorded or the history cannot be read.
    sandbox::HistoryDb* history() const;
    sandbox::PlaybackCommand* playback() const;
    // What records the rounds; null when nothing is recorded.
    sandbox::HistoryWriter* writer() const;

private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
};

}  // namespace freeplay

#include "host.h"

#include "game_values.h"
#include "plugin_library.h"
#include "plugin_session.h"

#include <fmt/format.h>

#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
#endif

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <system_error>
#include <utility>

namespace host {

namespace {

bool syncToDisk(std::FILE* file) {
#if defined(_WIN32)
    return _commit(_fileno(file)) == 0;
#else
    return fsync(fileno(file)) == 0;
#endif
}

// Libraries loaded by any host of this process. Opening a library twice gives the same copy, with
// one set of process-wide state, so a second host must not load it while the first has it.
std::vector<std::filesystem::path>& librariesInUse() {
    static std::vector<std::filesystem::path> inUse;
    return inUse;
}

std::filesystem::path identity(const std::filesystem::path& path) {
    std::error_code error;
    std::filesystem::path canonical = std::filesystem::weakly_canonical(path, error);
    return error ? path : canonical;
}

// Writes the file and makes sure it is on disk before it replaces anything.
bool writeWholeFile(const std::filesystem::path& path, const std::string& text) {
#if defined(_WIN32)
    std::FILE* file = _wfopen(path.c_str(), L"wb");
#else
    std::FILE* file = std::fopen(path.c_str(), "wb");
#endif
    if (!file) return false;
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    const bool flushed = std::fflush(file) == 0 && syncToDisk(file);
    return std::fclose(file) == 0 && written && flushed;
}

}  // namespace

class Host::Dispatch {
public:
    explicit Dispatch(Host& host) : host_(host) { ++host_.dispatchDepth_; }
    Dispatch(const Dispatch&) = delete;
    Dispatch& operator=(const Dispatch&) = delete;
    ~Dispatch() {
        if (--host_.dispatchDepth_ == 0) host_.finishPendingUnloads();
    }

private:
    Host& host_;
};

Host::Host() {
    // The game's own gravity variable, in world units per second squared.
    console_.registerVariable(hostOwner, VariableDefinition{gravityVariable, normalGravityText, "Gravity", true, false,
                                                            0.0f, false, 0.0f, false});
    console_.registerCommand(hostOwner, Command{"writeconfig", "Writes the configuration file", 0, hostOwner,
                                                [this](std::vector<std::string>) { writeConfig(); }});
}

Host::~Host() { unloadAll(); }

std::optional<std::string> Host::loadPlugin(const std::filesystem::path& path) {
    auto fail = [this, &path](const std::string& reason) -> std::optional<std::string> {
        std::string line = fmt::format("Failed to load plugin {}: {}", path.string(), reason);
        console_.log(line);
        return line;
    };

    const std::filesystem::path libraryIdentity = identity(path);
    if (std::find(librariesInUse().begin(), librariesInUse().end(), libraryIdentity) != librariesInUse().end()) {
        return fail("that library is already loaded");
    }
    auto opened = SharedLibrary::open(path);
    if (auto* reason = std::get_if<std::string>(&opened)) return fail(*reason);
    SharedLibrary library = std::move(std::get<SharedLibrary>(opened));

    for (const char* name : {"exports", "getPlugin", "deleteMe"}) {
        if (!library.symbol(name)) return fail(fmt::format("it is no plugin, it does not export \"{}\"", name));
    }
    const auto* info = static_cast<const BakkesMod::Plugin::PluginInfo*>(library.symbol("exports"));
    if (info->sdkBuildNumber != BakkesMod::Plugin::sdkBuildNumber) {
        return fail(fmt::format("it was built for SDK {}, this host speaks SDK {}", info->sdkBuildNumber,
                                BakkesMod::Plugin::sdkBuildNumber));
    }
    const std::string className = info->className ? info->className : "";
    if (className.empty()) return fail("its record names no class");
    if (plugin(className)) return fail(fmt::format("a plugin named {} is already loaded", className));

    auto factory = reinterpret_cast<BakkesMod::Plugin::PluginFactory>(library.symbol("getPlugin"));
    auto release = reinterpret_cast<BakkesMod::Plugin::PluginRelease>(library.symbol("deleteMe"));
    const OwnerId owner = newOwner();
    auto loaded = std::make_unique<LoadedPlugin>(path, std::move(library), info, factory, release,
                                                 std::make_unique<PluginSession>(*this, owner));
    Dispatch dispatch(*this);
    if (!loaded->create()) return fail("getPlugin handed out no plugin object");
    LoadedPlugin& added = *plugins_.emplace_back(std::move(loaded));
    librariesInUse().push_back(libraryIdentity);
    added.object()->onLoad();
    return std::nullopt;
}

bool Host::unloadPlugin(const std::string& className) {
    if (!plugin(className)) return false;
    if (dispatchDepth_ > 0) {
        if (std::find(pendingUnloads_.begin(), pendingUnloads_.end(), className) == pendingUnloads_.end()) {
            pendingUnloads_.push_back(className);
        }
        return true;
    }
    unloadNow(className);
    return true;
}

void Host::unloadAll() {
    while (!plugins_.empty()) unloadNow(plugins_.back()->className());
}

void Host::unloadNow(const std::string& className) {
    const auto it = std::find_if(plugins_.begin(), plugins_.end(),
                                 [&className](const auto& loaded) { return loaded->className() == className; });
    if (it == plugins_.end()) return;
    {
        Dispatch dispatch(*this);
        (*it)->object()->onUnload();
    }
    removeOwner((*it)->owner());
    // Destroying it calls deleteMe, drops the session and closes the library.
    std::unique_ptr<LoadedPlugin> gone = std::move(*it);
    plugins_.erase(it);
    const std::filesystem::path libraryIdentity = identity(gone->path());
    gone.reset();
    std::erase(librariesInUse(), libraryIdentity);
}

void Host::finishPendingUnloads() {
    while (!pendingUnloads_.empty()) {
        const std::string className = pendingUnloads_.front();
        pendingUnloads_.erase(pendingUnloads_.begin());
        unloadNow(className);
    }
}

void Host::removeOwner(OwnerId owner) {
    console_.removeOwner(owner);
    std::erase_if(drawables_, [owner](const Drawable& d) { return d.owner == owner; });
    std::erase_if(queued_, [owner](const Queued& q) { return q.owner == owner; });
}

std::vector<std::string> Host::loadedPlugins() const {
    std::vector<std::string> names;
    for (const auto& loaded : plugins_) names.push_back(loaded->className());
    return names;
}

LoadedPlugin* Host::plugin(const std::string& className) {
    for (const auto& loaded : plugins_) {
        if (loaded->className() == className) return loaded.get();
    }
    return nullptr;
}

void Host::executeCommand(const std::string& line, bool logged, OwnerId from) {
    Dispatch dispatch(*this);
    executed_.push_back(ExecutedLine{line, logged, from});
    console_.execute(line);
}

void Host::runFrame() {
    Dispatch dispatch(*this);
    runQueuedClosures();
    drawFrame();
}

void Host::runQueuedClosures() {
    Dispatch dispatch(*this);
    std::vector<Queued> closures = std::exchange(queued_, {});
    for (Queued& queued : closures) {
        // A plugin unloaded since it queued this closure has taken it along (removeOwner).
        queued.callback(queued.gameWrapper);
    }
}

void Host::drawFrame() {
    Dispatch dispatch(*this);
    ++frames_;
    canvas_.beginFrame();
    const std::size_t count = drawables_.size();
    for (std::size_t i = 0; i < count && i < drawables_.size(); ++i) {
        pluginsdk::DrawableCallback callback = drawables_[i].callback;
        callback(CanvasWrapper(&canvas_));
    }
}

bool Host::writeConfig() {
    std::string text;
    if (!configPath_.empty()) {
        // Lines of variables that are not registered now stay, so that writing while a plugin is
        // unloaded does not lose its settings.
        std::ifstream existing(configPath_);
        std::string line;
        while (std::getline(existing, line)) {
            const auto commands = splitCommandLine(line);
            if (commands.size() == 1 && !console_.variable(commands.front().front())) text += line + "\n";
        }
    }
    text += console_.configText();
    if (!configPath_.empty() && !replaceFile(configPath_, text)) return false;
    savedConfig_ = std::move(text);
    return true;
}

bool Host::replaceFile(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::path temporary = path;
    temporary += ".new";
    std::error_code error;
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), error);
    if (!writeWholeFile(temporary, text)) {
        console_.log(fmt::format("writeconfig: cannot write {}", temporary.string()));
        std::filesystem::remove(temporary, error);
        return false;
    }
    std::filesystem::rename(temporary, path, error);
    if (error) {
        console_.log(fmt::format("writeconfig: cannot replace {}: {}", path.string(), error.message()));
        std::filesystem::remove(temporary, error);
        return false;
    }
    return true;
}

void Host::addDrawable(OwnerId owner, pluginsdk::DrawableCallback callback) {
    drawables_.push_back(Drawable{owner, std::move(callback)});
}

void Host::queueClosure(OwnerId owner, GameWrapper* gameWrapper, pluginsdk::ExecuteCallback callback) {
    queued_.push_back(Queued{owner, gameWrapper, std::move(callback)});
}

}  // namespace host

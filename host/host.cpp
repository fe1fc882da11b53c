/*
 * Loads plugins, runs console lines and frames, and keeps the configuration file in step with the
 * variables. Each plugin gets an owner id, and its variables, drawables and closures are filed
 * under it so that they can be removed together. Plugin code is entered inside a Dispatch or
 * through the console, both of which are counted; while either count is above zero, unloads only
 * queue up, and finishPendingWork() carries them out later. fileValues_ mirrors the file's
 * settings: registration restores from it, removal saves changes into it, and a successful write
 * rebuilds it.
 */
#include "host.h"

#include "config_file.h"
#include "game_values.h"
#include "plugin_library.h"
#include "plugin_session.h"
#include "text_lines.h"

#include <fmt/format.h>

#include <algorithm>
#include <system_error>
#include <utility>

namespace host {

namespace {

// Libraries loaded by any host of this process. Opening a library twice gives the same copy, with
// one set of process-wide state, so a second host must not load it while the first has it.
std::vector<std::filesystem::path>& librariesInUse() {
    static std::vector<std::filesystem::path> inUse;
    return inUse;
}

// Gives one spelling for one file, so that "a/x.dll" and "a/../a/x.dll" compare equal. The weak
// form accepts a path that does not exist, and on an error the path serves as it stands.
std::filesystem::path identity(const std::filesystem::path& path) {
    std::error_code error;
    std::filesystem::path canonical = std::filesystem::weakly_canonical(path, error);
    return error ? path : canonical;
}

}  // namespace

class Host::Dispatch {
public:
    explicit Dispatch(Host& host) : host_(host) { ++host_.dispatchDepth_; }
    Dispatch(const Dispatch&) = delete;
    Dispatch& operator=(const Dispatch&) = delete;
    ~Dispatch() {
        --host_.dispatchDepth_;
        // The count is lowered first because pluginCodeRunning() reads it. Dispatches nest:
        // runFrame() makes it 1, drawFrame() inside it 2, then it falls to 1 and 0, and only at 0
        // does the waiting work run.
        if (!host_.pluginCodeRunning()) host_.finishPendingWork();
    }

private:
    Host& host_;
};

Host::Host() {
    // The game's own gravity variable, in world units per second squared.
    console_.registerVariable(hostOwner, VariableDefinition{gravityVariable, normalGravityText, "Gravity", true, false,
                                                            0.0f, false, 0.0f, false});
    console_.registerCommand(hostOwner, Command{"writeconfig", "Writes the configuration file", 0, hostOwner,
                                                [this](const std::vector<std::string>&) {
                                                    // A file that cannot be written has had its console line.
                                                    static_cast<void>(writeConfig());
                                                }});
    // A line run outside any Dispatch has no closing Dispatch to do the work its command put off,
    // so the console's hook does it.
    console_.setAfterCommand([this] {
        if (!pluginCodeRunning()) finishPendingWork();
    });
}

// Destroying the members alone would call deleteMe, but neither onUnload nor the removal of the
// paths from the process-wide list.
Host::~Host() { unloadAll(); }

// Checks everything that can be checked before calling getPlugin. Each early return lets the local
// SharedLibrary close itself, and nothing has been added to plugins_ or librariesInUse() by then.
Expected<> Host::loadPlugin(const std::filesystem::path& path) {
    auto fail = [this, &path](const std::string& reason) -> Expected<> {
        std::string line = fmt::format("Failed to load plugin {}: {}", path.string(), reason);
        console_.log(line);
        return failure(std::move(line));
    };

    const std::filesystem::path libraryIdentity = identity(path);
    if (std::find(librariesInUse().begin(), librariesInUse().end(), libraryIdentity) != librariesInUse().end()) {
        return fail("that library is already loaded");
    }
    Expected<SharedLibrary> opened = SharedLibrary::open(path);
    if (!opened) return fail(opened.error().message);
    SharedLibrary library = std::move(*opened);

    // The symbols are used below without another null check, so all three must be present before
    // going on.
    for (const char* name : {"exports", "getPlugin", "deleteMe"}) {
        if (!library.symbol(name)) return fail(fmt::format("it is no plugin, it does not export \"{}\"", name));
    }
    const auto* info = static_cast<const BakkesMod::Plugin::PluginInfo*>(library.symbol("exports"));
    if (info->sdkBuildNumber != BakkesMod::Plugin::sdkBuildNumber) {
        return fail(fmt::format("it was built for SDK {}, this host speaks SDK {}", info->sdkBuildNumber,
                                BakkesMod::Plugin::sdkBuildNumber));
    }
    // A null class name is turned into an empty one, so that the next check refuses both.
    const std::string className = info->className ? info->className : "";
    if (className.empty()) return fail("its record names no class");
    if (plugin(className)) return fail(fmt::format("a plugin named {} is already loaded", className));

    auto factory = reinterpret_cast<BakkesMod::Plugin::PluginFactory>(library.symbol("getPlugin"));
    auto release = reinterpret_cast<BakkesMod::Plugin::PluginRelease>(library.symbol("deleteMe"));
    const OwnerId owner = newOwner();
    auto loaded = std::make_unique<LoadedPlugin>(path, std::move(library), info, factory, release,
                                                 std::make_unique<PluginSession>(*this, owner));
    // Covers getPlugin and onLoad: an unload requested from onLoad waits until this ends, which
    // keeps `added` valid during the call. Success can therefore be returned for a plugin that has
    // already gone again.
    Dispatch dispatch(*this);
    if (!loaded->create()) return fail("getPlugin handed out no plugin object");
    // Listed before onLoad runs, so that the plugin can already be found by its class name from
    // inside that call.
    LoadedPlugin& added = *plugins_.emplace_back(std::move(loaded));
    librariesInUse().push_back(libraryIdentity);
    added.object()->onLoad();
    return {};
}

// True means accepted, not done: while plugin code runs, the plugin stays loaded and can still be
// found. Asking twice queues the name once and answers true both times.
bool Host::unloadPlugin(const std::string& className) {
    if (!plugin(className)) return false;
    if (pluginCodeRunning()) {
        if (std::find(pendingUnloads_.begin(), pendingUnloads_.end(), className) == pendingUnloads_.end()) {
            pendingUnloads_.push_back(className);
        }
        return true;
    }
    unloadNow(className);
    return true;
}

// Goes straight to unloadNow() without the waiting that unloadPlugin() does, so it has to be
// called from outside plugin code.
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
    // The registrations go while the library is still open, since the callbacks they hold have
    // their code in it and even destroying them may run that code.
    removeOwner((*it)->owner());
    // Destroying it calls deleteMe, drops the session and closes the library.
    std::unique_ptr<LoadedPlugin> gone = std::move(*it);
    plugins_.erase(it);
    // The path belongs to the plugin, so it is read before the reset destroys it. The entry leaves
    // the list only after the library is closed; until then a new load of it is refused.
    const std::filesystem::path libraryIdentity = identity(gone->path());
    gone.reset();
    std::erase(librariesInUse(), libraryIdentity);
}

void Host::finishPendingWork() {
    while (!pendingUnloads_.empty()) {
        // The name is copied and taken off the list before the unload, because unloadNow() opens a
        // Dispatch whose end calls this method again, and that call must not meet the same name.
        const std::string className = pendingUnloads_.front();
        pendingUnloads_.erase(pendingUnloads_.begin());
        unloadNow(className);
    }
    console_.announceRestoredValues();
}

void Host::removeOwner(OwnerId owner) {
    // The values of its marked variables stay known, for the file and for its next load.
    for (const Variable* v : console_.variables()) {
        if (configPath_.empty() || v->owner != owner || !v->definition.saveToConfig) continue;
        auto known = fileValues_.find(v->definition.name);
        // What the file would give at the next load: its own value, or the default where it has no
        // line. With default "1" and file value "2", a variable at "3" is kept as unsaved, and so
        // is one set back to "1"; one at "2" is skipped.
        const std::string& unchanged = known != fileValues_.end() ? known->second : v->definition.defaultValue;
        if (v->value == unchanged) continue;
        fileValues_.insert_or_assign(v->definition.name, v->value);
        unsavedNames_.insert(v->definition.name);
    }
    // Comes after the loop above, which still needs the owner's variables in the console to read
    // their values.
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

// A line over the limit is refused before it reaches the history. Others are recorded before they
// run, so that lines they run in turn appear after them.
void Host::executeCommand(const std::string& line, bool logged, OwnerId from) {
    if (line.size() > Console::maxLineBytes) return console_.refuseLongLine(line.size());
    executed_.push(ExecutedLine{line, logged, from});
    console_.execute(line);
}

pluginsdk::ObjectId Host::registerVariable(OwnerId owner, VariableDefinition definition) {
    // Asked before registering, since afterwards the name would always be found. Only a new
    // variable takes the file's value; registering an existing one again does not put the file's
    // value over its current one.
    const bool isNew = console_.find(definition.name) == pluginsdk::noObject;
    // Looked up before the definition, and the name in it, is moved away.
    const auto known = fileValues_.find(definition.name);
    const pluginsdk::ObjectId id = console_.registerVariable(owner, std::move(definition));
    if (isNew && known != fileValues_.end()) console_.restoreValue(id, known->second);
    if (!pluginCodeRunning()) finishPendingWork();
    return id;
}

void Host::runFrame() {
    // Holds unloads back across both halves, so a plugin whose unload is requested in a closure
    // still draws in this frame.
    Dispatch dispatch(*this);
    runQueuedClosures();
    drawFrame();
}

void Host::runQueuedClosures() {
    Dispatch dispatch(*this);
    // The queue is emptied before the first call: a closure that queues another adds to the fresh
    // list, which runs next time, and does not disturb this loop.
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
    // Drawables added during this frame wait for the next one. The second bound in the loop covers
    // a list that has become shorter.
    const std::size_t count = drawables_.size();
    for (std::size_t i = 0; i < count && i < drawables_.size(); ++i) {
        // Called through a copy, because a callback that adds a drawable may make the vector move
        // its elements.
        pluginsdk::DrawableCallback callback = drawables_[i].callback;
        callback(CanvasWrapper(&canvas_));
    }
}

std::string Host::mergedConfig(const std::string& current) const {
    // Lines of variables that are not registered now stay, so that writing while a plugin is
    // unloaded does not lose its settings; a value it left unsaved when it went replaces its line.
    std::string text;
    // Unsaved names already written. If the file has two lines for `a` and the unsaved value is
    // "3", the first becomes `a "3"` and the second is dropped.
    std::set<std::string, std::less<>> written;
    forEachLine(current, [&](std::string_view line) {
        const auto commands = splitCommandLine(line);
        // Only lines holding exactly one command are kept. A registered variable's line is left
        // out here because configText() supplies the registered ones at the end.
        if (commands.size() != 1 || console_.variable(commands.front().front())) return;
        const std::string& name = commands.front().front();
        if (unsavedNames_.count(name) != 0) {
            // The lookup needs no check: a name enters unsavedNames_ together with its value in
            // fileValues_, and the two are cleared together.
            if (written.insert(name).second) text += fmt::format("{} \"{}\"\n", name, fileValues_.find(name)->second);
            return;
        }
        text += std::string(line) + "\n";
    });
    // Unsaved names that had no line in the file yet are added here. One registered again is
    // skipped, its current value being the console's to write.
    for (const std::string& name : unsavedNames_) {
        if (written.count(name) == 0 && !console_.variable(name)) {
            text += fmt::format("{} \"{}\"\n", name, fileValues_.find(name)->second);
        }
    }
    return text + console_.configText();
}

bool Host::writeConfig() { return writeConfigSaying(fmt::format("writeconfig: {} not written", configPath_.string())); }

bool Host::writeConfigSaying(std::string_view failed) {
    std::string text;
    if (configPath_.empty()) {
        text = mergedConfig("");
    } else {
        const Expected<> written = rewriteFile(
            configPath_, [this, &text](const std::string& current) { return text = mergedConfig(current); });
        if (!written) {
            console_.log(fmt::format("{}: {}", failed, written.error().message));
            return false;
        }
        // Reached only after a successful write, so a failed one keeps the unsaved values for the
        // next try. Reading back the written text makes later comparisons run against what the
        // file now holds.
        fileValues_.clear();
        unsavedNames_.clear();
        forEachLine(text, [this](std::string_view line) { rememberConfigLine(line); });
    }
    savedConfig_ = std::move(text);
    return true;
}

void Host::rememberConfigLine(std::string_view line) {
    if (configPath_.empty()) return;
    // A later line for the same name replaces the earlier one, as it would if the lines were run
    // in order.
    if (auto setting = configSetting(line))
        fileValues_.insert_or_assign(std::move(setting->first), std::move(setting->second));
}

// Compares values as text, so "1.0" against "1" counts as a change. A variable without a line in
// the file is compared with its default, and a value left by an unloaded plugin counts by itself.
bool Host::configChanged() const {
    if (!unsavedNames_.empty()) return true;
    for (const Variable* v : console_.variables()) {
        if (!v->definition.saveToConfig) continue;
        const auto known = fileValues_.find(v->definition.name);
        if (v->value != (known != fileValues_.end() ? known->second : v->definition.defaultValue)) return true;
    }
    return false;
}

bool Host::saveConfigIfChanged() {
    // With nothing changed the write is skipped and the answer is true, leaving the file
    // untouched.
    return !configChanged() || writeConfigSaying(fmt::format("Settings: not saved in {}", configPath_.string()));
}

void Host::addDrawable(OwnerId owner, pluginsdk::DrawableCallback callback) {
    drawables_.push_back(Drawable{owner, std::move(callback)});
}

void Host::queueClosure(OwnerId owner, GameWrapper* gameWrapper, pluginsdk::ExecuteCallback callback) {
    queued_.push_back(Queued{owner, gameWrapper, std::move(callback)});
}

}  // namespace host

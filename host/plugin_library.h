// A plugin library opened by path and the plugin object it hands out.
#pragma once

#include "console.h"
#include "failure.h"
#include "linked_library.h"
#include "plugin_session.h"

#include <pluginsdk.h>

#include <filesystem>
#include <memory>
#include <string>

namespace host {

// An open shared library: one linked into the program (linked_library.h) where its file name is
// registered, else the file opened with dlopen, or LoadLibrary on Windows. Closes it when
// destroyed (a linked library stays, closing it only lets go of it).
class SharedLibrary {
public:
    // The library, or the reason it could not be opened.
    [[nodiscard]] static Expected<SharedLibrary> open(const std::filesystem::path& path);
    SharedLibrary(SharedLibrary&& other) noexcept;
    SharedLibrary& operator=(SharedLibrary&& other) noexcept;
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;
    ~SharedLibrary();

    // The address of an exported name, or null.
    [[nodiscard]] void* symbol(const char* name) const;
    void close();

private:
    explicit SharedLibrary(void* handle) : handle_(handle) {}
    explicit SharedLibrary(const LinkedLibrary* linked) : linked_(linked) {}
    void* handle_ = nullptr;                 // of a library file
    const LinkedLibrary* linked_ = nullptr;  // or of a library linked in
};

// A plugin the host has loaded: its library, its record, its object and its session.
class LoadedPlugin {
public:
    // factory and release are the library's exported getPlugin and deleteMe.
    LoadedPlugin(std::filesystem::path path, SharedLibrary library, const BakkesMod::Plugin::PluginInfo* info,
                 BakkesMod::Plugin::PluginFactory factory, BakkesMod::Plugin::PluginRelease releasePlugin,
                 std::unique_ptr<PluginSession> session);
    LoadedPlugin(const LoadedPlugin&) = delete;
    LoadedPlugin& operator=(const LoadedPlugin&) = delete;
    ~LoadedPlugin();

    const std::filesystem::path& path() const { return path_; }
    const BakkesMod::Plugin::PluginInfo& info() const { return *info_; }
    std::string className() const { return info_->className ? info_->className : ""; }
    OwnerId owner() const { return session_->owner(); }

    // Calls getPlugin and fills the object's two SDK members. False if it hands out no object.
    [[nodiscard]] bool create();
    BakkesMod::Plugin::BakkesModPlugin* object() const { return object_; }
    // The settings-window part of the object, or null when the plugin has none.
    BakkesMod::Plugin::PluginSettingsWindow* settingsWindow() const { return settings_; }
    // Calls deleteMe; the object is gone afterwards (the host keeps no share of it).
    void release();

private:
    std::filesystem::path path_;
    SharedLibrary library_;
    const BakkesMod::Plugin::PluginInfo* info_;
    BakkesMod::Plugin::PluginFactory factory_;
    BakkesMod::Plugin::PluginRelease release_;
    std::unique_ptr<PluginSession> session_;
    BakkesMod::Plugin::BakkesModPlugin* object_ = nullptr;
    BakkesMod::Plugin::PluginSettingsWindow* settings_ = nullptr;
};

}  // namespace host

/*
 * Wraps a plugin's library and the plugin object made from it, and takes them down in the right
 * order. SharedLibrary stands for either a system handle, which it owns, or a linked library,
 * which it only points to. LoadedPlugin is built first and makes its object in create(); its
 * destructor releases the object, then the session, then the library.
 */
#include "plugin_library.h"

#include <utility>

#if defined(_WIN32)
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace host {

Expected<SharedLibrary> SharedLibrary::open(const std::filesystem::path& path) {
    if (const LinkedLibrary* linked = findLinkedLibrary(path)) return SharedLibrary(linked);
#if defined(_WIN32)
    HMODULE handle = LoadLibraryW(path.wstring().c_str());
    if (!handle)
        return failure(std::string("the library cannot be opened (error ") + std::to_string(GetLastError()) + ")");
    return SharedLibrary(reinterpret_cast<void*>(handle));
#else
    // RTLD_NOW makes an unresolved function fail here instead of at its first call. RTLD_LOCAL
    // keeps one plugin's symbols from being used to resolve those of libraries loaded later.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        // Kept in a variable because reading dlerror() also clears it; a second call would return
        // null.
        const char* reason = dlerror();
        return failure(reason ? reason : "the library cannot be opened");
    }
    return SharedLibrary(handle);
#endif
}

// The source is left empty, so its destructor closes nothing and the handle is closed once.
SharedLibrary::SharedLibrary(SharedLibrary&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)), linked_(std::exchange(other.linked_, nullptr)) {}

SharedLibrary& SharedLibrary::operator=(SharedLibrary&& other) noexcept {
    if (this != &other) {
        close();
        handle_ = std::exchange(other.handle_, nullptr);
        linked_ = std::exchange(other.linked_, nullptr);
    }
    return *this;
}

SharedLibrary::~SharedLibrary() { close(); }

void* SharedLibrary::symbol(const char* name) const {
    if (linked_) return linked_->symbol(name);
    if (!handle_) return nullptr;
#if defined(_WIN32)
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle_), name));
#else
    return dlsym(handle_, name);
#endif
}

void SharedLibrary::close() {
    // A linked library belongs to the registry, so it is only forgotten. Clearing both members
    // makes a second close harmless.
    linked_ = nullptr;
    if (!handle_) return;
#if defined(_WIN32)
    FreeLibrary(static_cast<HMODULE>(handle_));
#else
    dlclose(handle_);
#endif
    handle_ = nullptr;
}

LoadedPlugin::LoadedPlugin(std::filesystem::path path, SharedLibrary library, const BakkesMod::Plugin::PluginInfo* info,
                           BakkesMod::Plugin::PluginFactory factory, BakkesMod::Plugin::PluginRelease releasePlugin,
                           std::unique_ptr<PluginSession> session)
    : path_(std::move(path)),
      library_(std::move(library)),
      info_(info),
      factory_(factory),
      release_(releasePlugin),
      session_(std::move(session)) {}

LoadedPlugin::~LoadedPlugin() {
    // Comes first because deleteMe is code inside the library and needs it open.
    release();
    // The session outlives the object, whose wrappers point at it; the library goes last.
    session_.reset();
    library_.close();
}

bool LoadedPlugin::create() {
    object_ = BakkesMod::Plugin::pluginInHolder(factory_());
    if (!object_) return false;
    // Set before create() returns, so that the plugin has both wrappers by the time its onLoad is
    // called.
    object_->cvarManager = std::make_shared<CVarManagerWrapper>(session_.get());
    object_->gameWrapper = std::make_shared<GameWrapper>(session_.get());
    // Null when the plugin's class does not also derive from the settings window interface.
    settings_ = dynamic_cast<BakkesMod::Plugin::PluginSettingsWindow*>(object_);
    return true;
}

void LoadedPlugin::release() {
    // Without an object, because create() failed or never ran, deleteMe is not called. The
    // pointers are cleared before the call, so a repeated release does nothing.
    if (!object_) return;
    object_ = nullptr;
    settings_ = nullptr;
    release_();
}

}  // namespace host

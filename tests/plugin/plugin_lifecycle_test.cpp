// The library's face to the host: its record, its factory, its lifecycle and its log lines.
#include "training_host.h"

#include "gui_context.h"
#include "plugin_library.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <dlfcn.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>

namespace {

using testing_support::pluginPath;
using testing_support::TrainingHost;

template <typename T>
T fieldAt(const void* record, std::size_t offset) {
    T value;
    std::memcpy(&value, static_cast<const unsigned char*>(record) + offset, sizeof value);
    return value;
}

// The library opened on its own, as a host's loader opens it.
class RawLibrary : public ::testing::Test {
protected:
    void SetUp() override {
        handle = dlopen(pluginPath, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(handle, nullptr) << dlerror();
    }
    void TearDown() override {
        if (handle) dlclose(handle);
    }
    void* symbol(const char* name) { return dlsym(handle, name); }
    void* handle = nullptr;
};

TEST_F(RawLibrary, RecordHoldsItsFieldsAtTheirOffsets) {
    const void* record = symbol("exports");
    ASSERT_NE(record, nullptr);
    static_assert(sizeof(BakkesMod::Plugin::PluginInfo) == 64);
    EXPECT_EQ(fieldAt<std::int32_t>(record, 0), 95);
    EXPECT_EQ(fieldAt<std::int32_t>(record, 4), 0);
    const std::string sourceFile = fieldAt<const char*>(record, 8);
    EXPECT_TRUE(std::filesystem::path(sourceFile).is_absolute()) << sourceFile;
    EXPECT_EQ(std::filesystem::path(sourceFile).filename(), "Quelmara.cpp");
    EXPECT_TRUE(std::filesystem::exists(sourceFile));
    EXPECT_STREQ(fieldAt<const char*>(record, 16), "Quelmara");
    EXPECT_STREQ(fieldAt<const char*>(record, 24), "Quelmara");
    EXPECT_STREQ(fieldAt<const char*>(record, 32), "1.0.0.289");
    EXPECT_EQ(fieldAt<std::int32_t>(record, 40), 1);
    EXPECT_EQ(fieldAt<std::int32_t>(record, 44), 0);
    EXPECT_EQ(fieldAt<void*>(record, 48), symbol("getPlugin"));
    EXPECT_EQ(fieldAt<void*>(record, 56), symbol("deleteMe"));
}

TEST_F(RawLibrary, FactoryHandsOutOneObjectFromOneHolder) {
    auto getPlugin = reinterpret_cast<void* (*)()>(symbol("getPlugin"));
    auto deleteMe = reinterpret_cast<void (*)()>(symbol("deleteMe"));
    ASSERT_TRUE(getPlugin && deleteMe);

    deleteMe();  // before any getPlugin: nothing to let go of
    void* holder = getPlugin();
    auto* shared = static_cast<std::shared_ptr<BakkesMod::Plugin::BakkesModPlugin>*>(holder);
    BakkesMod::Plugin::BakkesModPlugin* first = shared->get();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(shared->use_count(), 1);
    EXPECT_FALSE(first->cvarManager);
    EXPECT_FALSE(first->gameWrapper);
    EXPECT_EQ(getPlugin(), holder);
    EXPECT_EQ(shared->get(), first);

    deleteMe();
    EXPECT_EQ(shared->get(), nullptr);
    deleteMe();
    EXPECT_EQ(getPlugin(), holder);
    ASSERT_NE(shared->get(), nullptr);
    EXPECT_FALSE(shared->get()->cvarManager);
    deleteMe();
}

TEST_F(RawLibrary, KeepsItsOwnDearImGuiHidden) {
    EXPECT_EQ(symbol("GImGui"), nullptr);
    EXPECT_EQ(symbol("_ZN5ImGui17GetCurrentContextEv"), nullptr);
    EXPECT_EQ(symbol("_ZN5ImGui17SetCurrentContextEP12ImGuiContext"), nullptr);
}

TEST(PluginLibrary, ExportsOnlyTheRecordTheTwoFunctionsAndThePluginBase) {
    std::FILE* listing =
        ::popen((std::string("nm -D --defined-only --demangle --format=posix ") + pluginPath).c_str(), "r");
    ASSERT_NE(listing, nullptr);
    std::set<std::string> names;
    char line[1024];
    while (std::fgets(line, sizeof line, listing)) {
        std::string text(line);
        // POSIX format: NAME TYPE VALUE SIZE; the name may hold spaces, so cut at the type.
        const std::size_t type = text.find_last_of(' ', text.find_last_of(' ', text.find_last_of(' ') - 1) - 1);
        names.insert(text.substr(0, type));
    }
    ASSERT_EQ(::pclose(listing), 0);
    const std::set<std::string> expected = {
        "exports",
        "getPlugin",
        "deleteMe",
        "BakkesMod::Plugin::BakkesModPlugin::BakkesModPlugin()",
        "BakkesMod::Plugin::BakkesModPlugin::BakkesModPlugin(BakkesMod::Plugin::BakkesModPlugin const&)",
        "BakkesMod::Plugin::BakkesModPlugin::BakkesModPlugin(BakkesMod::Plugin::BakkesModPlugin&&)",
        "BakkesMod::Plugin::BakkesModPlugin::~BakkesModPlugin()",
        "BakkesMod::Plugin::BakkesModPlugin::operator=(BakkesMod::Plugin::BakkesModPlugin const&)",
        "BakkesMod::Plugin::BakkesModPlugin::operator=(BakkesMod::Plugin::BakkesModPlugin&&)",
        "BakkesMod::Plugin::BakkesModPlugin::onLoad()",
        "BakkesMod::Plugin::BakkesModPlugin::onUnload()",
        "vtable for BakkesMod::Plugin::BakkesModPlugin",
        "typeinfo for BakkesMod::Plugin::BakkesModPlugin",
        "typeinfo name for BakkesMod::Plugin::BakkesModPlugin",
    };
    EXPECT_EQ(names, expected);
}

TEST(PluginLoading, BadLibrariesGiveOneClearErrorAndLeaveTheHostRunning) {
    host::Host host;
    const std::filesystem::path notALibrary = std::filesystem::temp_directory_path() / "quelmara-not-a-library.so";
    std::ofstream(notALibrary) << "plain text";
    struct Case {
        std::filesystem::path path;
        std::string mentions;
    };
    for (const Case& bad :
         {Case{"/nonexistent/Quelmara.so", "/nonexistent/Quelmara.so"}, Case{notALibrary, notALibrary.string()},
          Case{NOT_A_PLUGIN_PATH, "does not export \"exports\""}}) {
        const std::size_t linesBefore = host.console().lines().size();
        const host::Expected<> loaded = host.loadPlugin(bad.path);
        ASSERT_FALSE(loaded) << bad.path;
        const std::string& error = loaded.error().message;
        EXPECT_NE(error.find(bad.mentions), std::string::npos) << error;
        ASSERT_EQ(host.console().lines().size(), linesBefore + 1);
        EXPECT_EQ(host.console().lines().back(), error);
        EXPECT_TRUE(host.loadedPlugins().empty());
    }
    EXPECT_TRUE(host.loadPlugin(pluginPath));
    EXPECT_EQ(host.loadedPlugins(), std::vector<std::string>{"Quelmara"});
    EXPECT_FALSE(host.loadPlugin(pluginPath)) << "the same plugin twice";
    std::filesystem::remove(notALibrary);
}

class Lifecycle : public TrainingHost {};

TEST_F(Lifecycle, LoadingWritesTheLoadLineAndRegistersTheOptions) {
    ASSERT_FALSE(logLines().empty());
    EXPECT_EQ(logLines().front(), "QLM Plugin loaded!");
    EXPECT_EQ(logLines().size(), 1u);
    for (const char* name : {"QLM_enabled", "QLM_training_mode", "QLM_difficulty", "QLM_best_times",
                             "QLM_round_time_limit", "QLM_lock_training"}) {
        EXPECT_NE(host.console().variable(name), nullptr) << name;
    }
    EXPECT_TRUE(host.console().hasCommand("quelmara"));
    EXPECT_TRUE(host.console().hasCommand("QLM_disable"));
    EXPECT_EQ(host.drawableCount(), 0u) << "no per-frame callback before the first round";
}

TEST_F(Lifecycle, StoppingPutsGravityBackOnlyInFreeplayWithAGameState) {
    struct Case {
        const char* name;
        bool freeplay;
        bool gameState;
        const char* gravityAfter;
    };
    for (const Case& c : {Case{"outside freeplay", false, true, "-1"}, Case{"without a game state", true, false, "-1"},
                          Case{"in freeplay", true, true, "-650"}}) {
        SCOPED_TRACE(c.name);
        host.game().freeplay = c.freeplay;
        host.game().setGameStatePresent(c.gameState);
        run("sv_soccar_gravity -1");
        const std::size_t before = logLines().size();
        run("QLM_disable");
        ASSERT_EQ(logLines().size(), before + 1);
        EXPECT_EQ(logLines().back(), "QLM Plugin stopped!");
        EXPECT_EQ(value("sv_soccar_gravity"), c.gravityAfter);
    }
}

TEST_F(Lifecycle, StoppingTwiceLogsTwiceAndChangesNoVariable) {
    start();
    run("sv_soccar_gravity -1");
    run("QLM_disable");
    run("sv_soccar_gravity -2");
    run("QLM_disable");
    EXPECT_EQ(std::count(logLines().begin(), logLines().end(), "QLM Plugin stopped!"), 2);
    EXPECT_EQ(value("sv_soccar_gravity"), "-650");
    EXPECT_EQ(value("QLM_enabled"), "1");
}

TEST_F(Lifecycle, UnloadingStopsRemovesEverythingAndRestoresGravity) {
    start();
    frames(3);
    ASSERT_EQ(value("sv_soccar_gravity"), "-0.0000001");
    ASSERT_TRUE(host.unloadPlugin("Quelmara"));
    EXPECT_EQ(logLines().back(), "QLM Plugin stopped!");
    EXPECT_EQ(value("sv_soccar_gravity"), "-650");
    EXPECT_EQ(host.console().variable("QLM_enabled"), nullptr);
    EXPECT_FALSE(host.console().hasCommand("quelmara"));
    EXPECT_EQ(host.drawableCount(), 0u);
    host.runFrame();  // nothing of the plugin is left to call
    run("quelmara");
    EXPECT_EQ(logLines().back(), "Unknown command: quelmara");
}

TEST_F(Lifecycle, SettingsTitleIsTheRecordsClassName) {
    host::LoadedPlugin* loaded = host.plugin("Quelmara");
    ASSERT_NE(loaded, nullptr);
    ASSERT_NE(loaded->settingsWindow(), nullptr);
    EXPECT_EQ(loaded->settingsWindow()->GetSettingsTitle(), loaded->info().className);
}

TEST_F(Lifecycle, AttachedGuiContextIsTheOneThePageDrawsInto) {
    // The host's own context: it keeps no settings file in the working folder.
    const host::GuiContext gui(ImVec2(800, 600));
    gui.makeCurrent();
    ImGuiContext* hostContext = gui.context();

    host::LoadedPlugin* loaded = host.plugin("Quelmara");
    loaded->settingsWindow()->AttachGuiContext(reinterpret_cast<std::uintptr_t>(hostContext));
    ImGui::NewFrame();
    ImGui::Begin("Plugins");
    const ImGuiWindow* window = ImGui::GetCurrentWindow();
    const float cursorBefore = window->DC.CursorPos.y;
    loaded->settingsWindow()->RenderSettings();
    // The page's widgets moved the host's own cursor: they were drawn in the host's frame.
    EXPECT_GT(window->DC.CursorPos.y, cursorBefore + 100.0f);
    ImGui::End();
    ImGui::Render();
    EXPECT_EQ(ImGui::GetCurrentContext(), hostContext);
}

TEST_F(Lifecycle, LoadingAgainGivesTheStartValuesBack) {
    start();
    turnCar(testing_support::matchesRow0);
    frames(1);  // round 1 done at once: a new best time, the pack moves on to round 2
    ASSERT_EQ(value("QLM_best_times"), "1,1080,1080,1080,1080,1080,1080,1080,1080,1080,");
    run("QLM_training_mode 2");

    ASSERT_TRUE(host.unloadPlugin("Quelmara"));
    ASSERT_TRUE(host.loadPlugin(pluginPath));
    EXPECT_EQ(value("QLM_best_times"), "1080,1080,1080,1080,1080,1080,1080,1080,1080,1080");
    EXPECT_EQ(value("QLM_training_mode"), "Default Pack");

    // Mode 0 again, the pack from row 0, best times read anew, and the first frame may succeed
    // again (the phase flag starts over).
    start();
    EXPECT_EQ(host.game().car.rotation.Pitch, 0);
    EXPECT_EQ(host.game().car.rotation.Roll, -16384);
    turnCar(testing_support::matchesRow0);
    frames(1);
    EXPECT_EQ(value("QLM_best_times"), "1,1080,1080,1080,1080,1080,1080,1080,1080,1080,");
    EXPECT_TRUE(drew("Orientation 1: 0.00"));
    EXPECT_TRUE(drew("--Orientation 2: 9.00"));
}

}  // namespace

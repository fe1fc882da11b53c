// Where the settings go when the user has no home for them: the working folder, said in one line
// at start, as the history says it keeps none.
#include "freeplay_run.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

using testing_support::FreeplayResult;
using testing_support::runShell;
using testing_support::scratchFolder;

TEST(SettingsHome, WithoutAHomeTheWorkingFolderIsNamedOnceAndUsed) {
    const std::string saidLine =
        "Settings: there is no default configuration file, as neither XDG_CONFIG_HOME nor HOME is set; they are kept "
        "in freeplay.cfg in the working folder";
    const struct {
        std::string more;
        bool said;
    } cases[] = {{"", true}, {"--config named.cfg", false}};
    for (const auto& c : cases) {
        const std::filesystem::path place = scratchFolder() / (c.said ? "default" : "named");
        std::filesystem::create_directories(place);
        const FreeplayResult run = runShell("cd '" + place.string() +
                                            "' && echo 'QLM_difficulty 20; writeconfig' | env -u HOME -u "
                                            "XDG_CONFIG_HOME -u XDG_DATA_HOME " +
                                            testing_support::freeplayPath + " --headless --no-history " + c.more);
        EXPECT_EQ(run.exitCode, 0) << run.all();
        EXPECT_EQ(run.count(saidLine), c.said ? 1 : 0) << c.more << "\n" << run.all();
        EXPECT_TRUE(std::filesystem::exists(place / (c.said ? "freeplay.cfg" : "named.cfg"))) << c.more;
    }
}

}  // namespace

// The window's objects that own console commands, made on a sandbox and destroyed before it: their
// commands go with them. None of them needs the window or OpenGL until a frame is drawn, so they
// are made here without either; the pad is plugged in through SDL's real joystick part.
#include "owned_commands.h"

#include "freeplay_run.h"

#include "screen_capture.h"
#include "script.h"
#include "virtual_pad.h"

#include <SDL.h>

namespace {

using testing_support::CommandHolder;

class CommandOwners : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(SDL_Init(SDL_INIT_JOYSTICK), 0) << SDL_GetError(); }
    void TearDown() override { SDL_Quit(); }
};

TEST_F(CommandOwners, EachObjectsCommandsGoWithIt) {
    // Asked for, never taken: no frame is drawn.
    const std::string shot = (testing_support::scratchFolder() / "shot.png").string();
    const CommandHolder holders[] = {
        {"Script",
         [](sandbox::Sandbox& box) { return std::make_shared<sandbox::Script>(box, nullptr); },
         {{"sandbox_click", {"sandbox_click: usage: sandbox_click X Y"}}, {"sandbox_click 10 20", {}}},
         {}},
        {"VirtualPad",
         [](sandbox::Sandbox& box) { return std::make_shared<sandbox::VirtualPad>(box); },
         {{"sandbox_pad attach", {}},
          {"sandbox_pad stick 0 1", {}},
          {"sandbox_pad",
           {"sandbox_pad: usage: sandbox_pad attach | detach | stick X Y | shoulders LEFT RIGHT | button NAME 0|1"}}},
         [] { EXPECT_EQ(SDL_NumJoysticks(), 0) << "the pad is unplugged with its object"; }},
        {"ScreenCapture",
         [](sandbox::Sandbox& box) { return std::make_shared<sandbox::ScreenCapture>(box); },
         {{"sandbox_screenshot", {"sandbox_screenshot: usage: sandbox_screenshot FILE.png"}},
          {"sandbox_screenshot " + shot, {}}},
         {}},
    };
    for (const CommandHolder& holder : holders) testing_support::expectCommandsGoWithTheirHolder(holder);
}

}  // namespace

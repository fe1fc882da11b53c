// The settings page, drawn by the plugin on the host's real Dear ImGui context.
#include "gui_driver.h"
#include "training_host.h"

namespace {

constexpr char helpText[] =
    "Align the front of your car with the yellow arrow, wheels toward orange.        \n"
    "The target 2D lines are a little confusing at first but make more sense on repetition, ball cam may help.";
constexpr char enableLabel[] = "Enable plugin";
constexpr char modeLabel[] = "Training Mode";
constexpr char difficultyLabel[] = "Difficulty: % error margin, lower is harder";
constexpr char limitLabel[] = "Replay round untill it's done faster than this";
constexpr char lockLabel[] = "Endlessly replay current round";
constexpr char replaySentence[] = "The following options decide when rounds are replayed";
constexpr char resetHint[] = "To reset high scores, open plugin manager, toggle this plugin off and on again";
constexpr char separator[] = "--------------------------------";

class SettingsPage : public testing_support::TrainingHost {
protected:
    // Whether the texts appear in the page's text in this order.
    static bool inOrder(const std::string& page, const std::vector<std::string>& parts) {
        std::size_t at = 0;
        for (const std::string& part : parts) {
            const std::size_t found = page.find(part, at);
            if (found == std::string::npos) {
                ADD_FAILURE() << "missing, or out of order: \"" << part << "\" in:\n" << page;
                return false;
            }
            at = found + part.size();
        }
        return true;
    }
    bool shows(const std::string& text) { return gui.frame().find(text) != std::string::npos; }

    testing_support::GuiDriver gui{host};
};

TEST_F(SettingsPage, ShowsEveryWidgetTopToBottomAtItsWidth) {
    const std::string page = gui.frame();
    EXPECT_TRUE(
        inOrder(page, {helpText, "[ ] Enable plugin", separator, "Default Pack", modeLabel, "14", difficultyLabel,
                       replaySentence, "5", limitLabel, "[ ] Endlessly replay current round", separator, resetHint}));
    // The help text and a separator before the empty line, the empty line before the combo box.
    EXPECT_NE(page.find(std::string(separator) + "\n\n"), std::string::npos);
    EXPECT_NE(page.find("\n\n" + std::string(replaySentence)), std::string::npos) << "an empty line above it";

    struct Widget {
        const char* label;
        float width;  // where the widget reacts to the mouse; 0: not checked
    };
    float lastY = -1.0f;
    for (const Widget& w : {Widget{enableLabel, 0}, Widget{modeLabel, 150}, Widget{difficultyLabel, 300},
                            Widget{limitLabel, 200}, Widget{lockLabel, 0}}) {
        SCOPED_TRACE(w.label);
        const auto place = gui.locate(w.label);
        ASSERT_TRUE(place.has_value());
        EXPECT_GT(place->centre.y, lastY);
        lastY = place->centre.y;
        if (w.width > 0) {
            EXPECT_EQ(place->width, w.width);
        }
    }
}

TEST_F(SettingsPage, TickingEnableWritesAtOnceAndStartsOnTheNextHostFrame) {
    ASSERT_TRUE(gui.click(enableLabel));
    EXPECT_EQ(value("QLM_enabled"), "1");
    EXPECT_EQ(timesRun("quelmara"), 0) << "no command runs inside the page";
    EXPECT_EQ(host.queuedClosureCount(), 1u);
    host.runFrame();
    EXPECT_EQ(timesRun("quelmara"), 1);
    EXPECT_TRUE(host.executedLines().back().logged);
    EXPECT_EQ(host.drawableCount(), 1u) << "the training started";
    EXPECT_TRUE(shows("[x] Enable plugin"));

    ASSERT_TRUE(gui.click(enableLabel));
    EXPECT_EQ(value("QLM_enabled"), "0");
    EXPECT_EQ(host.queuedClosureCount(), 1u);
    host.runFrame();
    EXPECT_EQ(timesRun("QLM_disable"), 1);
    EXPECT_EQ(logLines().back(), "QLM Plugin stopped!");
}

TEST_F(SettingsPage, TheComboShowsItsOwnSelectionAndPickingRestartsOnlyWhenEnabled) {
    run("QLM_training_mode 2");
    reload();  // a fresh page, while the variable says 2
    run("QLM_training_mode 2");
    EXPECT_TRUE(inOrder(gui.frame(), {"Default Pack", modeLabel}));

    // Unticked: a pick writes the variable and queues nothing.
    ASSERT_TRUE(gui.click(modeLabel));
    ASSERT_TRUE(gui.pickOpenComboItem(1));
    EXPECT_EQ(value("QLM_training_mode"), "1");
    EXPECT_EQ(host.queuedClosureCount(), 0u);
    EXPECT_TRUE(inOrder(gui.frame(), {"Endless Random", modeLabel}));

    // Ticked: a pick writes and restarts on the next host frame.
    ASSERT_TRUE(gui.click(enableLabel));
    host.runFrame();
    ASSERT_TRUE(gui.click(modeLabel));
    ASSERT_TRUE(gui.pickOpenComboItem(2));
    EXPECT_EQ(value("QLM_training_mode"), "2");
    EXPECT_EQ(host.queuedClosureCount(), 1u);
    host.runFrame();
    EXPECT_EQ(timesRun("quelmara"), 2);
    frames(1);
    EXPECT_FALSE(drew("Best Times")) << "mode 2 is running";

    // The item already shown: written again and restarted again.
    run("QLM_training_mode 0");
    ASSERT_TRUE(gui.click(modeLabel));
    ASSERT_TRUE(gui.pickOpenComboItem(2));
    EXPECT_EQ(value("QLM_training_mode"), "2");
    host.runFrame();
    EXPECT_EQ(timesRun("quelmara"), 3);
}

TEST_F(SettingsPage, TooltipsNameTheValuesAsTheyAre) {
    EXPECT_NE(gui.hover(enableLabel).find("Toggle Quelmara"), std::string::npos);
    EXPECT_NE(gui.hover(modeLabel).find("Select training mode"), std::string::npos);
    EXPECT_NE(gui.hover(difficultyLabel).find("Error margin is 14%"), std::string::npos);
    EXPECT_NE(gui.hover(limitLabel).find("Round limit is 5s"), std::string::npos);
    run("QLM_difficulty 5; QLM_round_time_limit 8");
    const std::string difficultyTip = gui.hover(difficultyLabel);
    EXPECT_NE(difficultyTip.find("Error margin is 5%"), std::string::npos);
    EXPECT_EQ(difficultyTip.find("5%%"), std::string::npos);
    EXPECT_NE(gui.hover(limitLabel).find("Round limit is 8s"), std::string::npos);
    EXPECT_EQ(gui.hover(lockLabel).find("Toggle Quelmara"), std::string::npos) << "the lock has no tooltip";
}

TEST_F(SettingsPage, ATypedSliderValueIsWrittenUnchangedAndOnlyTheVariableClampsIt) {
    ASSERT_TRUE(gui.typeIntoSlider(difficultyLabel, "40"));
    EXPECT_EQ(value("QLM_difficulty"), "25") << "the variable's own bound";
    ASSERT_TRUE(gui.typeIntoSlider(limitLabel, "0"));
    EXPECT_EQ(value("QLM_round_time_limit"), "1");

    // With a variable that has no bounds, the page's own value reaches it as typed.
    ASSERT_TRUE(host.console().removeVariable("QLM_difficulty"));
    host.console().registerVariable(host::hostOwner, {"QLM_difficulty", "14", "", true, false, 0, false, 0, true});
    ASSERT_TRUE(gui.typeIntoSlider(difficultyLabel, "40"));
    EXPECT_EQ(value("QLM_difficulty"), "40");
}

TEST_F(SettingsPage, TheLockBoxWritesItsVariableAndQueuesNothing) {
    ASSERT_TRUE(gui.click(lockLabel));
    EXPECT_EQ(value("QLM_lock_training"), "1");
    EXPECT_EQ(host.queuedClosureCount(), 0u);
    ASSERT_TRUE(gui.click(lockLabel));
    EXPECT_EQ(value("QLM_lock_training"), "0");
}

TEST_F(SettingsPage, AMissingVariableEndsThePageAtItsWidget) {
    struct Case {
        const char* missing;
        std::vector<std::string> shown;
        std::vector<std::string> hidden;
    };
    const Case cases[] = {
        {"QLM_enabled", {helpText}, {enableLabel, separator, modeLabel}},
        {"QLM_training_mode", {helpText, enableLabel, separator}, {modeLabel, difficultyLabel}},
        {"QLM_difficulty", {enableLabel, modeLabel}, {difficultyLabel, replaySentence}},
        {"QLM_round_time_limit", {modeLabel, difficultyLabel, replaySentence}, {limitLabel, lockLabel}},
        {"QLM_lock_training", {limitLabel}, {lockLabel, resetHint}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.missing);
        reload();
        const host::Variable saved = *host.console().variable(c.missing);
        ASSERT_TRUE(host.console().removeVariable(c.missing));
        const std::string page = gui.frame();
        EXPECT_TRUE(inOrder(page, c.shown));
        for (const std::string& text : c.hidden) EXPECT_EQ(page.find(text), std::string::npos) << text;

        // Back at the next drawing: its widgets appear from then on.
        host.console().registerVariable(host::hostOwner, saved.definition);
        EXPECT_TRUE(inOrder(gui.frame(),
                            {helpText, enableLabel, modeLabel, difficultyLabel, limitLabel, lockLabel, resetHint}));
    }
}

TEST_F(SettingsPage, TheWindowHoldsEveryItemOfThePageWhole) {
    // A fresh window takes its size from its contents over its first frames.
    for (int i = 0; i < 3; ++i) gui.frame();
    ImGuiWindow* window = gui.pluginsWindow();
    ASSERT_NE(window, nullptr);
    // Where the page's items reached, right and down: each one's rectangle lies up to there.
    const ImVec2 reached = window->DC.CursorMaxPos;
    const ImRect shown = window->InnerClipRect;
    EXPECT_LE(reached.x, shown.Max.x) << "an item is cut off at the window's right edge";
    EXPECT_LE(reached.y, shown.Max.y) << "an item is cut off at the window's foot";
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    EXPECT_GE(window->Pos.x, 0.0f);
    EXPECT_LE(window->Pos.x + window->Size.x, display.x) << "the window runs off the display";
    EXPECT_LE(window->Pos.y + window->Size.y, display.y);
    // And the page is all there: the last line is drawn.
    EXPECT_NE(gui.lastText.find(resetHint), std::string::npos) << gui.lastText;
}

}  // namespace

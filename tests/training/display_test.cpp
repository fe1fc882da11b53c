// The heads-up display, read off the host's recording canvas.
#include "training_host.h"

#include <map>
#include <span>

namespace {

using host::CanvasCall;
using testing_support::matchesRow0;

class Display : public testing_support::TrainingHost {
protected:
    std::span<const CanvasCall> calls() { return host.canvas().calls(); }
    // The wedge's colour: the second SetColor of the frame.
    int wedgeGreen() {
        int seen = 0;
        for (const CanvasCall& call : calls()) {
            if (call.kind == CanvasCall::Kind::SetColor && ++seen == 2) return call.green;
        }
        return -1;
    }
};

TEST_F(Display, AFrameDrawsTheArrowThenTheTextsInOrder) {
    start();
    frames(1);
    const std::span<const CanvasCall> c = calls();
    ASSERT_GE(c.size(), 7u + 1 + 3 + 1 + 3);
    for (std::size_t i = 0; i < 7; ++i) ASSERT_EQ(c[i].kind, CanvasCall::Kind::Project) << i;
    EXPECT_EQ(c[0].world.X, 0.0f);
    EXPECT_EQ(c[0].world.Y, 2000.0f);
    EXPECT_EQ(c[0].world.Z, 1000.0f);
    const Vector2 h = c[0].to, t = c[1].to, r1 = c[2].to, r2 = c[3].to, w = c[4].to, s1 = c[5].to, s2 = c[6].to;

    std::vector<std::string> rest;
    for (std::size_t i = 7; i < c.size(); ++i) rest.push_back(host::describe(c[i]));
    auto line = [](Vector2 a, Vector2 b) {
        return "DrawLine " + std::to_string(a.X) + " " + std::to_string(a.Y) + " " + std::to_string(b.X) + " " +
               std::to_string(b.Y);
    };
    std::vector<std::string> expected = {
        "SetColor 255 255 0 255",
        line(t, h),
        line(t, r1),
        line(t, r2),
        // Row 0's wheels hang down and forward, toward -Y: the darker orange.
        "SetColor 255 64 0 255",
        line(w, t),
        line(w, s1),
        line(w, s2),
        "SetColor 255 255 0 255",
        "SetPosition 150 220",
        "DrawString \"Align the front of your car with the yellow arrow, wheels toward orange.\" 2 2 0 0",
        "SetColor 255 80 0 255",
        "SetPosition 1 260",
        "DrawString \"Best Times\" 2 2 0 0",
        "SetColor 255 255 0 255",
    };
    for (int i = 0; i < 10; ++i) {
        expected.push_back("SetPosition 1 " + std::to_string(300 + 20 * i));
        expected.push_back("DrawString \"" + std::string(i == 0 ? "--" : "") + "Orientation " + std::to_string(i + 1) +
                           ": 9.00\" 1 1 0 0");
    }
    EXPECT_EQ(rest, expected);
}

TEST_F(Display, TheWedgeIsDarkerWhenTheWheelsHangTowardMinusY) {
    start();
    int darker = 0, lighter = 0;
    for (int row = 0; row < 10; ++row) {
        frames(1);
        const std::vector<Vector> p = projectedPoints();
        ASSERT_EQ(p.size(), 7u);
        const int expected = (p[4].Y - p[1].Y) < 0.0f ? 64 : 128;
        EXPECT_EQ(wedgeGreen(), expected) << "row " << row;
        EXPECT_TRUE(marksRow(row + 1));
        (expected == 64 ? darker : lighter) += 1;
        ASSERT_TRUE(finishRoundByArrow());
    }
    EXPECT_GT(darker, 0);
    EXPECT_GT(lighter, 0);

    // Wheels straight down or straight up with the nose level: no lean, the lighter orange.
    for (const char* mode : {"2", "3"}) {
        run(std::string("QLM_training_mode ") + mode + "; quelmara");
        frames(1);
        EXPECT_EQ(wedgeGreen(), 128) << "mode " << mode;
    }
}

TEST_F(Display, TheNewBestNoticeShowsForTheFirst240TicksOfTheNextRound) {
    start();
    turnCar(matchesRow0);
    frames(1);
    ASSERT_TRUE(drew("New Personal Best!"));
    turnCar({0, 0, 0});
    frames(240);
    EXPECT_TRUE(drew("New Personal Best!")) << "tick 240";
    frames(1);
    EXPECT_FALSE(drew("New Personal Best!")) << "tick 241";
}

TEST_F(Display, TheReplayNoticeShowsForTheFirst360TicksAndStaysOff) {
    start();
    frames(1);
    run("quelmara");
    finishRow0After(600);
    frames(360);
    EXPECT_TRUE(drew("Replaying round, your time was 5.00s")) << "tick 360";
    frames(1);
    EXPECT_FALSE(drew("Replaying round, your time was 5.00s")) << "tick 361";
    frames(100);
    EXPECT_FALSE(drew("Replaying round, your time was 5.00s"));
}

TEST_F(Display, RandomModesDrawNoTableAndNoNewBestNotice) {
    start();
    turnCar(matchesRow0);
    frames(1);  // a new best: the notice is on
    for (const char* mode : {"1", "2", "3"}) {
        SCOPED_TRACE(mode);
        run(std::string("QLM_training_mode ") + mode);
        frames(1);
        EXPECT_EQ(projectedPoints().size(), 7u);
        EXPECT_FALSE(drew("Best Times"));
        EXPECT_FALSE(drew("New Personal Best!"));
        EXPECT_FALSE(marksRow(2));
    }
    run("QLM_training_mode 0");
    frames(1);
    EXPECT_TRUE(drew("New Personal Best!")) << "the flag itself was kept";
}

TEST_F(Display, TheHelpLineGoesOnceOneOfTheFirstThreeRoundsTakesFiveSecondsOrLess) {
    struct Case {
        const char* stored;
        const char* mode;
        bool shown;
    };
    for (const Case& c : {Case{"1080,601,601", "0", true}, Case{"1080,600", "0", false}, Case{"601,601,-5", "0", false},
                          Case{"1080", "1", true}, Case{"1080", "3", true}, Case{"1080,1080,1", "2", false}}) {
        SCOPED_TRACE(std::string(c.stored) + " in mode " + c.mode);
        reload();
        run(std::string("QLM_best_times ") + c.stored + "; QLM_training_mode " + c.mode);
        start();
        frames(1);
        EXPECT_EQ(drew("Align the front of your car with the yellow arrow, wheels toward orange."), c.shown);
    }
}

TEST_F(Display, OnTheFrameARoundEndsTheArrowIsTheFinishedRoundsAndTheTextsTheNewOnes) {
    start();
    frames(2);  // the phase flag is false again
    const std::vector<Vector> row0Arrow = projectedPoints();
    turnCar(matchesRow0);
    frames(1);
    const std::vector<Vector> endingFrame = projectedPoints();
    ASSERT_EQ(endingFrame.size(), 7u);
    EXPECT_EQ(endingFrame[1].X, row0Arrow[1].X);
    EXPECT_EQ(endingFrame[1].Y, row0Arrow[1].Y);
    EXPECT_EQ(endingFrame[1].Z, row0Arrow[1].Z);
    EXPECT_TRUE(marksRow(2));
    EXPECT_TRUE(drew("New Personal Best!"));
    frames(1);
    EXPECT_NE(projectedPoints()[1].Z, row0Arrow[1].Z) << "the next frame shows row 1's arrow";
}

TEST_F(Display, TextsUseTheirPositionsScalesAndColours) {
    run("QLM_best_times 1080,1080,700");
    start();
    frames(1);
    run("quelmara");
    finishRow0After(600);  // a replay with a new best
    std::map<std::string, host::DrawnText> byText;
    for (const host::DrawnText& t : host.canvas().texts()) byText.emplace(t.text, t);
    struct Expected {
        std::string text;
        float x, y, scale;
        int red, green, blue;
    };
    for (const Expected& e : {Expected{"Replaying round, your time was 5.00s", 500, 50, 3, 255, 140, 0},
                              Expected{"New Personal Best!", 1, 490, 5, 50, 160, 0},
                              Expected{"Orientation 3: 5.83", 1, 340, 1, 255, 255, 0},
                              Expected{"--Orientation 1: 5.00", 1, 300, 1, 255, 255, 0}}) {
        SCOPED_TRACE(e.text);
        ASSERT_EQ(byText.count(e.text), 1u);
        const host::DrawnText& t = byText.at(e.text);
        EXPECT_EQ(t.position.X, e.x);
        EXPECT_EQ(t.position.Y, e.y);
        EXPECT_EQ(t.xScale, e.scale);
        EXPECT_EQ(t.yScale, e.scale);
        EXPECT_EQ(t.red, e.red);
        EXPECT_EQ(t.green, e.green);
        EXPECT_EQ(t.blue, e.blue);
        EXPECT_EQ(t.alpha, 255);
    }
}

}  // namespace

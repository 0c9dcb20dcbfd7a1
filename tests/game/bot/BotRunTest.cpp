// The bot on the shipped run scene: it plays with one finger through the input feeder, wins the
// first level recruiting on the way, and a recording of that run replays to the same end.
#include "tests/game/gameplay/RunSceneFixture.h"
#include "tests/support/ProcessId.h"

#include "engine/core/Time.h"
#include "game/bot/AutoplayBot.h"
#include "game/bot/InputRecorder.h"
#include "game/bot/InputRecording.h"
#include "game/bot/RunObserver.h"

#include <unistd.h>

#include <filesystem>

namespace {
using rookmarch::bot::AutoplayBot;
using rookmarch::bot::InputRecorder;
using rookmarch::bot::InputRecording;
using rookmarch::bot::InputReplayer;
using rookmarch::bot::RunLine;
using rookmarch::bot::RunObserver;
using rookmarch::managers::GameplayManager;

constexpr float kDt = 0.02f;

// The bot's input step, before the event system's, and the observer at the end of each frame.
struct BotDriver final : engine::EngineSystem {
    AutoplayBot* bot = nullptr;
    RunObserver* observer = nullptr;
    const char* SystemName() const override { return "bot-driver"; }
    void Input() override {
        if (bot) bot->Input();
    }
    void EndFrame() override {
        if (observer) observer->EndFrame();
    }
};

class BotRunTest : public RunSceneTest {
protected:
    void SetUp() override {
        RunSceneTest::SetUp();
        // The feeders go before the event system, as in the app.
        engine::Engine::Get().RemoveSystem(&game_.events());
    }
    void AddEvents() { engine::Engine::Get().AddSystem(&game_.events()); }

    // Frames until the run ends or `seconds` pass; the frame it ended in, or 0.
    int PlayUntilEnd(float seconds) {
        for (int i = 0; i < static_cast<int>(seconds / kDt); ++i) {
            engine::Engine::Get().Frame(kDt);
            if (GameplayManager::EndGame) return engine::Time::frameCount();
        }
        return 0;
    }

    std::vector<RunLine> lines;
};

TEST_F(BotRunTest, PlaysTheFirstLevelToAWinRecruitingOnTheWayAndReplaysToTheSameEnd) {
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("rookmarch_botrun_" + std::to_string(support::ProcessId()) + ".jsonl");
    RunObserver observer({}, [&](const RunLine& l) { lines.push_back(l); });
    AutoplayBot bot(observer, [] { return nullptr; });
    BotDriver driver;
    driver.bot = &bot;
    driver.observer = &observer;
    InputRecorder recorder;
    std::string error;
    ASSERT_TRUE(recorder.Open(file, InputRecording{}, error)) << error;
    engine::Engine::Get().AddSystem(&driver);
    AddEvents();
    engine::Engine::Get().AddSystem(&recorder);
    const int startFrame = engine::Time::frameCount();
    Load(0);
    const size_t startCrowd = gm->playersList.size();

    const int endFrame = PlayUntilEnd(90.0f);
    ASSERT_GT(endFrame, 0) << "the run never ended";
    ASSERT_EQ(screens.ends.size(), 1u);
    EXPECT_TRUE(screens.ends[0].isWin);
    engine::Engine::Get().Frame(kDt);
    EXPECT_TRUE(observer.currentWon());
    EXPECT_GT(observer.current().crowd_max, static_cast<int>(startCrowd));
    EXPECT_EQ(observer.current().crowd_end, static_cast<int>(gm->playersList.size()));
    // The crowd at the castle's foot: the battle began, and nobody joins inside the castle.
    EXPECT_GE(observer.current().crowd_castle, observer.current().crowd_end);
    EXPECT_LE(observer.current().crowd_castle, observer.current().crowd_max);
    EXPECT_GT(observer.current().crowd_castle, 0);
    const int crowdEnd = observer.current().crowd_end;
    recorder.Finish(0);
    engine::Engine::Get().RemoveSystem(&recorder);
    engine::Engine::Get().RemoveSystem(&driver);
    engine::Engine::Get().RemoveSystem(&game_.events());

    // The same scene again, fed only by the recording: the run ends in the same frame, as big.
    const InputRecording recording = InputRecording::Read(file);
    ASSERT_FALSE(recording.frames.empty());
    engine::Input::Reset();
    TearDown();
    screens.ends.clear();
    SetUp();
    while (engine::Time::frameCount() < startFrame) engine::Engine::Get().Frame(kDt);
    InputReplayer replayer(recording);
    engine::Engine::Get().AddSystem(&replayer);
    AddEvents();
    Load(0);
    EXPECT_EQ(PlayUntilEnd(90.0f), endFrame);
    ASSERT_EQ(screens.ends.size(), 1u);
    EXPECT_TRUE(screens.ends[0].isWin);
    EXPECT_EQ(static_cast<int>(gm->playersList.size()), crowdEnd);
    engine::Engine::Get().RemoveSystem(&replayer);
    std::filesystem::remove(file);
}

TEST_F(BotRunTest, ARunThatStandsStillIsReportedStuckOnceAfterTwoMinutes) {
    RunObserver observer({}, [&](const RunLine& l) { lines.push_back(l); });
    BotDriver driver;
    driver.observer = &observer;
    engine::Engine::Get().AddSystem(&driver);
    AddEvents();
    Load(0);
    // Nobody touches the screen: the menu waits for ever.
    for (int i = 0; i < static_cast<int>(119.0f / kDt); ++i) engine::Engine::Get().Frame(kDt);
    EXPECT_TRUE(lines.empty());
    for (int i = 0; i < static_cast<int>(3.0f / kDt); ++i) engine::Engine::Get().Frame(kDt);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].result, "stuck");
    EXPECT_EQ(lines[0].run, 1);
    EXPECT_EQ(lines[0].scene, "gameplay");
    EXPECT_TRUE(observer.anyStuck());
    EXPECT_TRUE(observer.TakeStuck());
    EXPECT_FALSE(observer.TakeStuck());
    for (int i = 0; i < static_cast<int>(130.0f / kDt); ++i) engine::Engine::Get().Frame(kDt);
    EXPECT_EQ(lines.size(), 1u);  // the same run is not reported again
    engine::Engine::Get().RemoveSystem(&driver);
}

TEST_F(BotRunTest, NoRunComingAtAllIsReportedStuckToo) {
    RunObserver observer({}, [&](const RunLine& l) { lines.push_back(l); });
    BotDriver driver;
    driver.observer = &observer;
    engine::Engine::Get().AddSystem(&driver);
    // The test's own empty scene: no gameplay manager ever wakes.
    for (int i = 0; i < static_cast<int>(121.0f / kDt); ++i) engine::Engine::Get().Frame(kDt);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].result, "stuck");
    EXPECT_TRUE(observer.TakeStuck());
    engine::Engine::Get().RemoveSystem(&driver);
}

}  // namespace

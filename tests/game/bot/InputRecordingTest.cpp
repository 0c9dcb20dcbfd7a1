// Input recordings: written as a session goes, read back exactly, refused with the place named.
#include "engine/core/DataError.h"
#include "tests/support/ProcessId.h"
#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/ui/Input.h"
#include "engine/ui/Screen.h"
#include "game/bot/BotFinger.h"
#include "game/bot/InputRecorder.h"
#include "game/bot/InputRecording.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {
namespace fs = std::filesystem;
using rookmarch::bot::BotFinger;
using rookmarch::bot::InputRecorder;
using rookmarch::bot::InputRecording;
using rookmarch::bot::InputReplayer;
using Kind = engine::Input::RawEvent::Kind;

// The process id in the directory name keeps test processes running side by side out of each
// other's files. An existing directory is no error, so each call can ask for it again.
fs::path Scratch(const std::string& name) {
    const fs::path dir = fs::temp_directory_path() / ("rookmarch_recording_" + std::to_string(support::ProcessId()));
    fs::create_directories(dir);
    return dir / name;
}

// The temporary stream is closed at the end of the statement, so the text is on disk before the
// caller reads the file.
void Write(const fs::path& p, const std::string& text) { std::ofstream(p) << text; }

// What the frames applied, one text per frame with input: "3:down0@10,20 move0@15,20".
struct Applied {
    std::vector<std::string> frames;
    void Note(const engine::Input::RawEvent& e) {
        const std::string f = std::to_string(engine::Time::frameCount()) + ":";
        // Starts a new entry unless the last one already begins with this frame's number. The
        // colon is part of the match, so "1:" is not taken for the start of "13:".
        if (frames.empty() || frames.back().rfind(f, 0) != 0) frames.push_back(f);
        const char* k = e.kind == Kind::TouchDown ? "down" : e.kind == Kind::TouchUp ? "up" : "move";
        frames.back() += std::string(" ") + k + std::to_string(e.id) + "@" + std::to_string(e.position.x) + "," +
                         std::to_string(e.position.y);
    }
};

class RecordingTest : public ::testing::Test {
protected:
    // Tests also call this themselves after a Shutdown(), to get a fresh engine whose frames count
    // from the start again and a screen back at 540 x 960.
    void SetUp() override {
        engine::EngineSettings s;
        s.fixedClock = true;
        engine::Engine::Get().Init(s);
        engine::Input::Reset();
        // As the platform does: the screen starts at the window size a recording's header names.
        engine::Screen::Set(540, 960, engine::Screen::dpi());
    }
    void TearDown() override {
        engine::Engine::Get().Shutdown();
        // The observer set by a test refers to that test's local variables, so it must not outlive
        // the test.
        engine::Input::SetObserver({});
        engine::Input::Reset();
        engine::Screen::ResetToDefaults();
    }
    // The input step the event system runs first thing in a frame.
    struct InputStep final : engine::EngineSystem {
        const char* SystemName() const override { return "input-step"; }
        // Tests add this system after the recorder or replayer, so what a replayer feeds in a
        // frame is applied in that same frame.
        void Input() override { engine::Input::NewFrame(); }
    };
};

// Records a short session with one finger, checks what the file says, then replays it on a fresh
// engine and compares the events applied with those in the file.
TEST_F(RecordingTest, ReplayFeedsEveryRecordedEventToTheFrameItWasAppliedIn) {
    const fs::path file = Scratch("roundtrip.jsonl");
    InputRecording header;
    header.seed = 7;
    header.fixedDt = 0.02f;
    header.ads = "close-early";
    header.record = R"({"CurrentLevel":4,"Gold":1250})";
    InputStep step;
    {
        // The recorder lives only in this block, so it is gone before the file is read back.
        InputRecorder recorder;
        std::string error;
        ASSERT_TRUE(recorder.Open(file, header, error)) << error;
        engine::Engine::Get().AddSystem(&recorder);
        engine::Engine::Get().AddSystem(&step);
        BotFinger finger;
        auto frame = [&] {
            // The finger goes before the frame, so its event is applied in the frame that follows
            // at once.
            finger.Update();
            engine::Engine::Get().Frame(0.02f);
        };
        // A frame without input, which puts the first event in frame 2 and shows that the replay
        // keeps the gap.
        frame();
        finger.Down({270.25f, 431.5f});
        frame();
        for (int i = 0; i < 5; ++i) {
            // Steps of 13.125 and the other coordinates are exact in binary, so the positions can
            // be compared for equality after the round trip.
            finger.MoveTo({270.25f + 13.125f * static_cast<float>(i + 1), 431.5f});
            frame();
        }
        finger.Up();
        frame();
        finger.Tap({100.0f, 200.0f});
        // The tap uses two of these frames, one for down and one for up. The other three have no
        // input and leave no entry in the file.
        for (int i = 0; i < 5; ++i) frame();
        recorder.Finish(2);
        engine::Engine::Get().RemoveSystem(&recorder);
        engine::Engine::Get().RemoveSystem(&step);
    }

    const InputRecording r = InputRecording::Read(file);
    EXPECT_EQ(r.seed, 7u);
    EXPECT_FLOAT_EQ(r.fixedDt, 0.02f);
    EXPECT_EQ(r.ads, "close-early");
    ASSERT_TRUE(r.record);
    EXPECT_EQ(*r.record, *header.record);
    EXPECT_EQ(r.runs, 2);
    // 1 empty frame, 1 down, 5 moves, 1 up and 5 for the tap make 13. The last event is in frame
    // 10, so the end is stored on its own and not taken from the last entry.
    EXPECT_EQ(r.endFrame, 13);
    ASSERT_EQ(r.frames.size(), 9u);  // down, 5 moves, up, tap down, tap up
    EXPECT_EQ(r.frames[0].frame, 2);
    EXPECT_EQ(r.frames[0].events[0].kind, Kind::TouchDown);
    EXPECT_EQ(r.frames[0].events[0].position, engine::Vec2(270.25f, 431.5f));

    // A fresh engine fed by the replayer applies the same events in the same frames.
    engine::Engine::Get().Shutdown();
    SetUp();
    Applied replayed;
    engine::Input::SetObserver([&](const engine::Input::RawEvent& e) { replayed.Note(e); });
    InputReplayer replayer(r);
    engine::Engine::Get().AddSystem(&replayer);
    engine::Engine::Get().AddSystem(&step);
    // The 20 is only a limit against a replay that never ends; the replayer asks to quit, and the
    // frame count below shows that it did so at 13.
    for (int i = 0; i < 20 && !engine::Engine::Get().quitRequested(); ++i) engine::Engine::Get().Frame(0.02f);
    EXPECT_TRUE(replayer.finished());
    EXPECT_EQ(engine::Time::frameCount(), 13);
    engine::Engine::Get().RemoveSystem(&replayer);
    engine::Engine::Get().RemoveSystem(&step);

    // The file's frames, as the replay must have applied them.
    std::vector<std::string> fromFile;
    // Builds the same text as Applied::Note, number format included, because the two lists are
    // compared as strings.
    for (const auto& f : r.frames) {
        std::string s = std::to_string(f.frame) + ":";
        for (const auto& e : f.events) {
            const char* k = e.kind == Kind::TouchDown ? "down" : e.kind == Kind::TouchUp ? "up" : "move";
            s += std::string(" ") + k + std::to_string(e.id) + "@" + std::to_string(e.position.x) + "," + std::to_string(e.position.y);
        }
        fromFile.push_back(s);
    }
    EXPECT_EQ(replayed.frames, fromFile);
}

// A session at the machine's pace keeps every frame's own time, the first frame's 0 among them,
// and the replay runs each frame on exactly that time.
TEST_F(RecordingTest, MachinePacedFramesReplayOnTheirOwnTimes) {
    const fs::path file = Scratch("paced.jsonl");
    InputRecording header;
    // With no fixed step in the header, each frame has to carry its own time.
    header.fixedDt = 0;
    // Values that a few decimals could not hold, and one very small one, so rounding in the file
    // would show.
    const std::vector<float> times = {0.0f, 0.0166731f, 0.0334567f, 1e-7f, 0.0170001f};
    {
        InputRecorder recorder;
        std::string error;
        ASSERT_TRUE(recorder.Open(file, header, error)) << error;
        engine::Engine::Get().AddSystem(&recorder);
        for (float dt : times) engine::Engine::Get().Frame(dt);
        recorder.Finish(0);
        engine::Engine::Get().RemoveSystem(&recorder);
    }
    const InputRecording r = InputRecording::Read(file);
    // Every frame has an entry here although none has input; at a fixed step, as in the test
    // above, frames without input are left out.
    ASSERT_EQ(r.frames.size(), times.size());
    InputReplayer replayer(r);
    for (size_t i = 0; i < times.size(); ++i) {
        ASSERT_TRUE(r.frames[i].dt) << "frame " << i + 1;
        // Compared exactly, not nearly: a small difference in a frame's time could add up and lead
        // a replay away from its recording.
        EXPECT_EQ(*r.frames[i].dt, times[i]) << "frame " << i + 1;
        // Frames are numbered from 1, so times[0] belongs to frame 1.
        EXPECT_EQ(replayer.FrameTime(static_cast<int>(i + 1)), times[i]) << "frame " << i + 1;
    }
}

// A window whose drawable is not the size asked for (a high-density display) or that is resized
// gives the frames another screen; the recording says so at that frame, and the replay lays the
// game out at that size before the frame's events, which are in its pixels, apply.
TEST_F(RecordingTest, AScreenSizeTheFramesRanAtIsReplayedAtItsFrame) {
    const fs::path file = Scratch("screen.jsonl");
    InputRecording header;  // a 540 x 960 window
    InputStep step;
    {
        InputRecorder recorder;
        std::string error;
        ASSERT_TRUE(recorder.Open(file, header, error)) << error;
        engine::Engine::Get().AddSystem(&recorder);
        engine::Engine::Get().AddSystem(&step);
        BotFinger finger;
        // Frame 1 runs at the header's size and without input, so it leaves no entry and the first
        // one read back is frame 2.
        engine::Engine::Get().Frame(0.02f);
        engine::Screen::Set(1080, 1920, engine::Screen::dpi());  // the platform found a 2x drawable
        // This point lies outside 540 x 960, so it makes sense only at the new size.
        finger.Tap({1000.0f, 1800.0f});
        finger.Update();
        engine::Engine::Get().Frame(0.02f);
        // The tap's second half: the press went into frame 2 and the release goes into frame 3,
        // which gives an entry after the one that carries the size.
        finger.Update();
        engine::Engine::Get().Frame(0.02f);
        recorder.Finish(0);
        engine::Engine::Get().RemoveSystem(&recorder);
        engine::Engine::Get().RemoveSystem(&step);
    }
    const InputRecording r = InputRecording::Read(file);
    ASSERT_FALSE(r.frames.empty());
    EXPECT_EQ(r.frames[0].frame, 2);
    ASSERT_TRUE(r.frames[0].screen);
    EXPECT_EQ(*r.frames[0].screen, (std::array<int, 2>{1080, 1920}));
    for (size_t i = 1; i < r.frames.size(); ++i) EXPECT_FALSE(r.frames[i].screen) << "the size is written once, when it changes";

    engine::Engine::Get().Shutdown();
    // Puts the screen back to 540 x 960, so the size of 1080 x 1920 seen below can only come from
    // the replayer.
    SetUp();
    InputReplayer replayer(r);
    engine::Engine::Get().AddSystem(&replayer);
    engine::Engine::Get().Frame(0.02f);
    // The new size must not apply early: frame 1 was recorded at the old one.
    EXPECT_EQ(engine::Screen::width(), 540);
    engine::Engine::Get().Frame(0.02f);
    EXPECT_EQ(engine::Screen::width(), 1080);
    EXPECT_EQ(engine::Screen::height(), 1920);
    engine::Engine::Get().RemoveSystem(&replayer);
}

// One recording with a single thing wrong, and the text that has to appear in the refusal.
struct BadCase {
    const char* name;
    const char* text;
    const char* place;  // expected in the message
};

class BadRecordingTest : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadRecordingTest, IsRefusedNamingFileLineAndField) {
    const BadCase& c = GetParam();
    const fs::path file = Scratch(std::string("bad_") + c.name + ".jsonl");
    Write(file, c.text);
    try {
        (void)InputRecording::Read(file);
        // Reached only if Read() returns. An exception of another type is not caught below, and
        // GoogleTest reports it as a failure as well.
        FAIL() << "accepted";
    } catch (const engine::DataError& e) {
        const std::string what = e.what();
        EXPECT_NE(what.find(file.string()), std::string::npos) << what;
        // Checked apart from the path, so the message may word the rest as it likes.
        EXPECT_NE(what.find(c.place), std::string::npos) << what;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadRecordingTest,
    ::testing::Values(BadCase{"empty", "", "no header"},
                      BadCase{"notjson", "{\"rookmarch_input\":1,", "line 1"},
                      BadCase{"noheader", "{\"f\":3,\"e\":[]}\n", "rookmarch_input"},
                      BadCase{"version", "{\"rookmarch_input\":9,\"seed\":7,\"fixed_dt\":0.02}\n", "another version"},
                      BadCase{"dt", "{\"rookmarch_input\":1,\"seed\":7,\"fixed_dt\":-1}\n", "fixed_dt"},
                      BadCase{"tiny_dt", "{\"rookmarch_input\":1,\"seed\":7,\"fixed_dt\":1e-40}\n", "fixed_dt"},
                      BadCase{"long_frame", "{\"rookmarch_input\":1,\"seed\":7,\"fixed_dt\":0}\n{\"f\":1,\"dt\":2,\"e\":[]}\n", "line 2: dt"},
                      BadCase{"order", "{\"rookmarch_input\":1,\"seed\":7,\"fixed_dt\":0.02}\n{\"f\":5,\"e\":[]}\n{\"f\":5,\"e\":[]}\n", "line 3: f"},
                      BadCase{"kind", "{\"rookmarch_input\":1,\"seed\":7,\"fixed_dt\":0.02}\n{\"f\":5,\"e\":[[\"warp\",0,1,2]]}\n", "e[0][0]"},
                      BadCase{"nan", "{\"rookmarch_input\":1,\"seed\":7,\"fixed_dt\":0.02}\n{\"f\":5,\"e\":[[\"down\",0,\"x\",2]]}\n", "e[0][2]"},
                      BadCase{"screen", "{\"rookmarch_input\":1,\"seed\":7,\"fixed_dt\":0.02}\n{\"f\":1,\"screen\":[0,960],\"e\":[]}\n", "line 2: screen[0]"},
                      BadCase{"window", "{\"rookmarch_input\":1,\"seed\":7,\"fixed_dt\":0.02,\"window\":[5,5]}\n", "window[0]"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

/*
 * Pushes events through the analytics facade into real files under the temporary directory, then
 * reads the file back and compares it. A push goes from the facade to whichever service is
 * installed at that moment and ends as one or more JSON lines in analytics.jsonl. The installed
 * service is process-wide state, so the fixture puts in its own for each test and resets it
 * afterwards. Two tests work on the service without the facade, and the last ones tear the file or
 * limit its growth to see how appending recovers.
 */
#include "engine/core/Engine.h"
#include "tests/support/ProcessId.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/prefs/Prefs.h"
#include "game/services/AnalyticsManager.h"
#include "game/services/IAnalyticsService.h"
#include "game/services/JsonlAnalyticsService.h"
#include "tests/support/HeadlessEngine.h"
#include "tests/support/WebSkips.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using rookmarch::managers::AnalyticsManager;
using rookmarch::services::AnalyticsService;
using rookmarch::services::JsonlAnalyticsService;
namespace fs = std::filesystem;

namespace {

// The process id keeps test processes running side by side apart, and the name does so for tests
// within one process. Removing the directory first matters because the service appends: lines left
// by an earlier run would be counted.
fs::path FreshDir(const std::string& name) {
    const fs::path dir = fs::temp_directory_path() / ("rookmarch_analytics_" + name + "_" + std::to_string(support::ProcessId()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// A missing file reads as no lines, while a line that is not whole JSON makes parse throw and so
// fails the test.
std::vector<nlohmann::ordered_json> ReadLines(const fs::path& file) {
    std::vector<nlohmann::ordered_json> out;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) out.push_back(nlohmann::ordered_json::parse(line));
    return out;
}

// "name:type=value,..." of an event line, to compare a whole row at once.
std::string Params(const nlohmann::ordered_json& line) {
    std::string s;
    for (const auto& p : line["params"]) {
        if (!s.empty()) s += ",";
        // dump() keeps the JSON spelling, so a double of 12 stays "12.0" and cannot pass for the
        // int "12".
        s += p["name"].get<std::string>() + ":" + p["type"].get<std::string>() + "=" + p["value"].dump();
    }
    return s;
}

class AnalyticsTest : public support::HeadlessEngineTest {
protected:
    AnalyticsTest() : HeadlessEngineTest({.assetRoot = support::FixturesDir()}) {}

    void SetUp() override {
        // The engine comes up first because the facade is a component on a game object, and the
        // service is in place before anything can be pushed.
        HeadlessEngineTest::SetUp();
        dir = FreshDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
        AnalyticsService::Install(std::make_shared<JsonlAnalyticsService>(dir));
        facade = engine::GameObject::Create("Analytics")->AddComponent<AnalyticsManager>();
    }
    void TearDown() override {
        // The scene objects go before the service they push to, and the directory goes last.
        HeadlessEngineTest::TearDown();
        AnalyticsService::Reset();
        fs::remove_all(dir);
    }
    // Reads the file while the service is still installed, so a pushed line has to be on disk by
    // the time the push returns.
    std::vector<nlohmann::ordered_json> Lines() const { return ReadLines(dir / "analytics.jsonl"); }

    fs::path dir;
    AnalyticsManager* facade = nullptr;
};

}  // namespace

TEST_F(AnalyticsTest, FacadeRegistersOnceAndSurvivesSceneLoads) {
    EXPECT_EQ(AnalyticsManager::Instance.Get(), facade);
    EXPECT_EQ(facade->gameObject()->scene(), &engine::Engine::Get().scenes().persistent());
    // A second facade is moved to the persistent scene as well, but does not take over Instance.
    auto* second = engine::GameObject::Create("Analytics2")->AddComponent<AnalyticsManager>();
    EXPECT_EQ(AnalyticsManager::Instance.Get(), facade);
    EXPECT_EQ(second->gameObject()->scene(), &engine::Engine::Get().scenes().persistent());
}

TEST_F(AnalyticsTest, EveryCatalogueRowReachesTheFileInOrderWithItsTypes) {
    using P = AnalyticsManager::Parameter;
    AnalyticsManager& a = *AnalyticsManager::Instance;
    // The number in point_map_die_N is the position of the last set flag, counted from one: flags
    // 1 and 3 are set here, so N is 4. No flags at all give 0, and flag 7 alone gives 8. The times
    // are exact in binary, so widening float to double adds no stray digits.
    a.PushEventWin(4, 31.25f, 52.5f, {0, 1, 0, 1, 0, 0, 0, 0});
    a.PushEventWin(0, 12.0f, 0.0f, {});
    a.PushEventWin(1, 1.0f, 2.0f, {0, 0, 0, 0, 0, 0, 0, 1});
    // This one call writes two popup_win lines, the level in the first and the four flags in the
    // second.
    a.PushEventPopupWin(2, 1, 0, 0, 1);
    a.PushEventGold(3, P::Int("in_win", 450));
    a.PushEventGold(3, P::Int("in_video_win", 200));
    a.PushEventGold(0, P::Int("out_upgrade_attack", 150));
    a.PushEventGold(0, P::Int("out_upgrade_defense", 300));
    a.PushEventGold(0, P::Int("out_upgrade_gold", 450));
    a.PushEventOpenAds(1, P::Int("upgrade_attack", 1));
    a.PushEventOpenAds(1, P::Int("upgrade_defense", 1));
    a.PushEventOpenAds(1, P::Int("upgrade_gold", 1));
    a.PushOpenChestEvent(5, 0, 1, 0, 0);
    a.PushLevelMapProperty(3);

    struct Row { const char* event; const char* params; };
    const Row rows[] = {
        {"event_win", "level_map:int=4,time_win:double=31.25,time_lose:double=52.5,point_map_die_4:int=1"},
        {"event_win", "level_map:int=0,time_win:double=12.0,time_lose:double=0.0,point_map_die_0:int=1"},
        {"event_win", "level_map:int=1,time_win:double=1.0,time_lose:double=2.0,point_map_die_8:int=1"},
        {"popup_win", "level:int=2"},
        {"popup_win", "open:int=1,click_video:int=0,video_success:int=0,click_x:int=1"},
        {"event_gold", "level_map:int=3,in_win:int=450"},
        {"event_gold", "level_map:int=3,in_video_win:int=200"},
        {"event_gold", "level_map:int=0,out_upgrade_attack:int=150"},
        {"event_gold", "level_map:int=0,out_upgrade_defense:int=300"},
        {"event_gold", "level_map:int=0,out_upgrade_gold:int=450"},
        {"event_open_ads", "level_map:int=1,upgrade_attack:int=1"},
        {"event_open_ads", "level_map:int=1,upgrade_defense:int=1"},
        {"event_open_ads", "level_map:int=1,upgrade_gold:int=1"},
        {"popup_open_chest", "level:int=5,open:int=0,click_video:int=1,video_success:int=0,video_fail:int=0"},
    };
    const auto lines = Lines();
    // Has to stop the test on a mismatch, since the loop below indexes lines by row. The extra
    // line is the user property.
    ASSERT_EQ(lines.size(), std::size(rows) + 1);
    for (size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(lines[i]["event"], rows[i].event);
        EXPECT_EQ(Params(lines[i]), rows[i].params);
        EXPECT_TRUE(lines[i]["time"].is_string());
    }
    const auto& prop = lines.back();
    EXPECT_EQ(prop["user_property"], "level_map");
    EXPECT_EQ(prop["value"], "3");  // text, not a number
    EXPECT_TRUE(prop["time"].is_string());
}

TEST_F(AnalyticsTest, LinesKeepMemberOrderAndAnIsoTimestamp) {
    AnalyticsManager::Instance->PushEventGold(1, AnalyticsManager::Parameter::Int("in_win", 600));
    std::ifstream in(dir / "analytics.jsonl");
    std::string line;
    std::getline(in, line);
    // rfind with position 0 matches only at the start, so this is a prefix test that stops just
    // before the timestamp, which changes from run to run.
    EXPECT_EQ(line.rfind("{\"event\":\"event_gold\",\"params\":[{\"name\":\"level_map\",\"type\":\"int\",\"value\":1},"
                         "{\"name\":\"in_win\",\"type\":\"int\",\"value\":600}],\"time\":\"",
                         0),
              0u)
        << line;
    const std::string time = nlohmann::json::parse(line)["time"];
    // Ten characters of date, the T, twelve of time with milliseconds and the Z make 24.
    ASSERT_EQ(time.size(), 24u);  // 2024-05-01T10:00:00.123Z
    EXPECT_EQ(time[10], 'T');
    EXPECT_EQ(time.back(), 'Z');
}

TEST_F(AnalyticsTest, EventsAppendAcrossServicesAndNeverReplaceTheFile) {
    AnalyticsManager::Instance->PushLevelMapProperty(1);
    AnalyticsService::Install(std::make_shared<JsonlAnalyticsService>(dir));  // a later app start
    AnalyticsManager::Instance->PushLevelMapProperty(2);
    const auto lines = Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["value"], "1");
    EXPECT_EQ(lines[1]["value"], "2");
}

TEST(JsonlAnalyticsService, DependencyCheckCompletesOnAWorkerThread) {
    ROOKMARCH_SKIP_WITHOUT_THREADS();
    const fs::path dir = FreshDir("check");
    std::atomic<bool> ok{false};
    // Needs no lock: the worker writes it before the sink's destructor joins, and it is read only
    // after that.
    std::thread::id where;
    {
        JsonlAnalyticsService sink(dir);
        sink.CheckDependencies([&](bool result) {
            ok = result;
            where = std::this_thread::get_id();
        });
    }  // joins the check
    EXPECT_TRUE(ok);
    EXPECT_NE(where, std::this_thread::get_id());

    // Stays -1 if the callback never runs, which tells a missing answer from a negative one.
    std::atomic<int> answer{-1};
    {
        JsonlAnalyticsService sink(dir / "no" / "such" / "dir");
        sink.CheckDependencies([&](bool result) { answer = result ? 1 : 0; });
    }
    EXPECT_EQ(answer, 0);
    fs::remove_all(dir);
}

TEST(AnalyticsServiceDefault, WritesBesideThePrefsStore) {
    const fs::path dir = FreshDir("default");
    // The default service takes its directory from the open prefs store, so the store must be open
    // before the first Get().
    engine::Prefs::Open(dir);
    AnalyticsService::Reset();
    AnalyticsService::Get().SetUserProperty("level_map", "7");
    AnalyticsService::Reset();
    engine::Prefs::Reset();
    const auto lines = ReadLines(dir / "analytics.jsonl");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["value"], "7");
    fs::remove_all(dir);
}

namespace {

// Binary mode keeps the bytes as they are, so the size can serve as a file limit and the text can
// be compared exactly.
std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Files of this process may grow to `bytes` at most, as on a disk that is nearly full: a write
// across the limit is cut short, the next one fails. Restored when it goes.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        // SIGXFSZ would end the process by default; ignored, it lets the write fail with an error
        // instead. It is therefore ignored before the limit drops.
        oldSignal_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved_;
        // Only the soft limit is lowered. The hard one stays, so an unprivileged process can raise
        // the soft limit again afterwards.
        limit.rlim_cur = bytes;
        ok_ = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        // Comes after the limit is lifted, so no write can meet the low limit with the default
        // signal action back in force.
        std::signal(SIGXFSZ, oldSignal_);
    }
    bool ok() const { return ok_; }

private:
    rlimit saved_{};
    void (*oldSignal_)(int) = nullptr;
    bool ok_ = false;
};

}  // namespace

// A session that ended inside a line (a full disk stopped the write): the next session's first
// line starts a line of its own, so it parses, and the torn one is left as it was.
TEST_F(AnalyticsTest, ALineTornByAnEarlierSessionIsClosedBeforeTheNextOne) {
    const std::string torn = R"({"user_property":"level_map","val)";
    // The temporary stream closes at the end of the statement, so the torn bytes are on disk
    // before the push. The service has been installed since SetUp, so it has to notice the torn
    // end when it writes, not when it is created.
    std::ofstream(dir / "analytics.jsonl", std::ios::binary) << torn;
    AnalyticsManager::Instance->PushLevelMapProperty(3);
    AnalyticsManager::Instance->PushLevelMapProperty(4);
    const std::string text = ReadAll(dir / "analytics.jsonl");
    ASSERT_EQ(text.rfind(torn + "\n{", 0), 0u) << text;
    // Skips the torn text and the newline that closes it; parsing that part would throw, which is
    // why Lines() is not used here.
    std::istringstream in(text.substr(torn.size() + 1));
    std::string line;
    std::vector<std::string> values;
    while (std::getline(in, line)) values.push_back(nlohmann::json::parse(line)["value"]);
    EXPECT_EQ(values, (std::vector<std::string>{"3", "4"}));
}

// A write the disk cuts short is undone: the file ends at the last whole line, and once there is
// room again the next line follows it directly.
TEST_F(AnalyticsTest, AWriteCutShortIsUndoneToTheLineStart) {
    ROOKMARCH_SKIP_WITHOUT_FS_REFUSALS();
    AnalyticsManager::Instance->PushLevelMapProperty(1);
    const std::string before = ReadAll(dir / "analytics.jsonl");
    {
        // Room for ten more bytes is less than one line needs, so the write begins and is then cut
        // short rather than refused outright.
        FileSizeLimit full(before.size() + 10);
        if (!full.ok()) GTEST_SKIP() << "cannot limit the file size here";
        engine::LogCapture log;
        AnalyticsManager::Instance->PushLevelMapProperty(2);
        // The size limit holds back writes only, so the file can still be read in here.
        EXPECT_EQ(ReadAll(dir / "analytics.jsonl"), before);
        EXPECT_EQ(log.Count("analytics: cannot append"), 1);
    }
    AnalyticsManager::Instance->PushLevelMapProperty(3);
    const auto lines = Lines();
    // The line that failed is dropped, not kept for a later try: 3 follows 1 directly.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["value"], "1");
    EXPECT_EQ(lines[1]["value"], "3");
}

/*
 * Runs data manager tests on a headless engine, with stored preferences and analytics open to
 * inspection. Setup installs a recorder behind the analytics facade, and a test then calls Make to
 * wake a data manager on chosen tables. What the manager reports arrives as text lines in the
 * recorder, while what it saves can be read back through Stored. Each test starts with an empty
 * list of lines.
 */
#pragma once

#include "engine/core/AssetDatabase.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/prefs/Prefs.h"
#include "game/data/DataManager.h"
#include "game/data/GameConfig.h"
#include "game/services/AnalyticsManager.h"
#include "game/services/IAnalyticsService.h"
#include "tests/support/HeadlessEngine.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// Remembers what the game reported, in order, as "name(param=value,...)" or "property name=value".
class RecordingAnalytics final : public rookmarch::services::IAnalyticsService {
public:
    std::vector<std::string> lines;

    void CheckDependencies(std::function<void(bool)> done) override {
        // Answers within the call itself, so tests need not wait for a result.
        if (done) done(true);
    }
    void LogEvent(std::string_view name, const std::vector<rookmarch::services::AnalyticsParameter>& ps) override {
        std::string s(name);
        s += "(";
        for (size_t i = 0; i < ps.size(); ++i) {
            if (i) s += ",";
            // Doubles are written with six decimals, so 1.5 appears as "1.500000" and expected
            // lines must spell it that way.
            s += ps[i].name + "=" + (ps[i].isInteger() ? std::to_string(ps[i].intValue()) : std::to_string(ps[i].doubleValue()));
        }
        lines.push_back(s + ")");
    }
    void SetUserProperty(std::string_view name, std::string_view value) override {
        lines.push_back("property " + std::string(name) + "=" + std::string(value));
    }
};

// A fresh engine over tests/fixtures/data, an empty memory prefs store and an analytics facade
// that reports to a recorder.
class DataTest : public support::HeadlessEngineTest {
protected:
    DataTest() : HeadlessEngineTest({.assetRoot = support::FixturesDir("data")}) {}

    static constexpr const char* kLevels = "tables/levels10.json";
    static constexpr const char* kBoss = "tables/levels_boss10.json";

    void SetUp() override {
        HeadlessEngineTest::SetUp();
        analytics = std::make_shared<RecordingAnalytics>();
        rookmarch::services::AnalyticsService::Install(analytics);
        engine::GameObject::Create("Analytics")->AddComponent<rookmarch::managers::AnalyticsManager>();
        // Drops whatever was reported while the manager started, so tests see only their own
        // lines.
        analytics->lines.clear();
    }
    void TearDown() override {
        // The engine goes down first, while the recorder is still installed for anything reported
        // on the way.
        HeadlessEngineTest::TearDown();
        rookmarch::services::AnalyticsService::Reset();
    }

    // A data manager woken on the given tables and configuration (none for "").
    rookmarch::managers::DataManager* Make(const std::string& levels = kLevels, const std::string& boss = kBoss,
                                           const std::string& config = "config_four_swords.json") {
        engine::GameObject* go = engine::GameObject::Create("DataManager");
        // Kept inactive until the paths are set, because the manager wakes on activation.
        go->SetActive(false);
        auto* dm = go->AddComponent<rookmarch::managers::DataManager>();
        dm->levelConfigJson = levels;
        dm->levelBossConfigJson = boss;
        if (!config.empty()) dm->gameConfig = engine::AssetDatabase::Get().Load<rookmarch::util::GameConfig>(config);
        go->SetActive(true);
        return dm;
    }

    static engine::PrefsStore& Prefs() { return engine::Prefs::Instance(); }
    static std::string Stored() { return Prefs().GetString("USER_DATA"); }

    std::shared_ptr<RecordingAnalytics> analytics;
};

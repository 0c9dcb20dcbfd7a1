#pragma once

#include "../gameplay/RunSceneFixture.h"
#include "tests/support/ProcessId.h"

#include "engine/physics/CharacterController.h"
#include "engine/prefs/Prefs.h"
#include "game/characters/Character.h"
#include "game/opponents/BossController.h"
#include "game/opponents/CastleArea.h"
#include "game/opponents/EnemyController.h"
#include "game/services/JsonlAnalyticsService.h"

#include <nlohmann/json.hpp>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

// The shipped run scene with the castle finale in play: analytics written to a file of the
// test's own, the crowd set down in front of the castle, and the app restarted on its record.
class OpponentsTest : public RunSceneTest {
protected:
    void SetUp() override {
        RunSceneTest::SetUp();
        analyticsDir_ = std::filesystem::temp_directory_path() /
                        ("rookmarch_opponents_" + std::to_string(support::ProcessId()) + "_" +
                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(analyticsDir_);
        std::filesystem::create_directories(analyticsDir_);
        InstallAnalytics();
    }
    void TearDown() override {
        RunSceneTest::TearDown();
        std::filesystem::remove_all(analyticsDir_);
    }

    void InstallAnalytics() {
        rookmarch::services::AnalyticsService::Install(
            std::make_shared<rookmarch::services::JsonlAnalyticsService>(analyticsDir_));
    }

    // Every event line the analytics file holds, in order.
    std::vector<nlohmann::ordered_json> AnalyticsEvents() const {
        std::vector<nlohmann::ordered_json> out;
        std::ifstream in(analyticsDir_ / rookmarch::services::JsonlAnalyticsService::kFileName);
        for (std::string line; std::getline(in, line);) {
            nlohmann::ordered_json j = nlohmann::ordered_json::parse(line);
            if (j.contains("event")) out.push_back(std::move(j));
        }
        return out;
    }

    // The members registered on the first frame, set down in rows just short of the castle's
    // trigger so a held finger carries them in at once.
    void CrowdAtTheCastle() {
        Step();
        const engine::Vec3 gate = castle->transform()->position();
        int i = 0;
        for (Stridewell::Controller* c : gm->playersList) {
            const engine::Vec3 p{gate.x - 2.0f + 1.0f * static_cast<float>(i % 5), 0.05f,
                                 gate.z - 3.0f - 1.0f * static_cast<float>(i / 5)};
            Teleport(c->gameObject(), p);
            ++i;
        }
    }

    static void Teleport(engine::GameObject* go, const engine::Vec3& p) {
        auto* capsule = go->GetComponent<engine::CharacterController>();
        if (capsule) capsule->SetEnabled(false);
        go->transform()->SetPosition(p);
        if (capsule) capsule->SetEnabled(true);
    }

    // Steps until `done` holds or `frames` have passed; true if it held.
    bool StepUntil(const std::function<bool()>& done, int frames) {
        for (int i = 0; i < frames; ++i) {
            if (done()) return true;
            Step();
        }
        return done();
    }

    int GarrisonAlive() const {
        int n = 0;
        for (const auto& e : castle->enemies)
            if (e && e->activeSelf()) ++n;
        return n;
    }

    rookmarch::controller::BossController* Boss() const { return castle->bossController.Get(); }

    // The app closes after this attempt (its scene goes, as when the end screen reloads) and
    // starts again on the record it saved; the loss statistics of the session are gone.
    void RestartApp() {
        engine::Engine::Get().scenes().LoadSceneNow("demo");
        const std::string record = engine::Prefs::Instance().GetString("USER_DATA");
        RunSceneTest::TearDown();
        RunSceneTest::SetUp();
        InstallAnalytics();
        engine::Prefs::Instance().SetString("USER_DATA", record);
        data->LoadUserData();
    }

    std::filesystem::path analyticsDir_;
};

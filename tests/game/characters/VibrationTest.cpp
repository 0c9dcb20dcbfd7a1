#include "CharacterTestFixture.h"

#include "engine/prefs/Prefs.h"
#include "engine/ui/Vibration.h"
#include "game/characters/PlayerController.h"
#include "game/data/DataManager.h"
#include "game/data/PrefsKeys.h"

namespace {

using rookmarch::managers::DataManager;
using rookmarch::managers::PrefsKeys;

// Crowd members and a registered data manager (not woken: the switch is read from the prefs).
class VibrationTest : public CharacterTest {
protected:
    void SetUp() override {
        CharacterTest::SetUp();
        engine::GameObject* dmObject = engine::GameObject::Create("DataManager");
        dmObject->SetActive(false);
        DataManager::Instance = dmObject->AddComponent<DataManager>();
    }
    void TearDown() override {
        DataManager::Instance.Reset();
        CharacterTest::TearDown();
    }
    Stridewell::PlayerController* Member() {
        return engine::GameObject::Create("Member")->AddComponent<Stridewell::PlayerController>();
    }
};

TEST_F(VibrationTest, LosingMembersPulsesAFewTimesASecondWhileTheSwitchIsOn) {
    Step();
    // Ten members lost in one frame: one pulse.
    for (int i = 0; i < 10; ++i) Member()->Death();
    EXPECT_EQ(engine::Vibration::pulsesSent(), 1);
    // A member a frame for two seconds: no more than one pulse per interval.
    for (int frame = 0; frame < 120; ++frame) {
        Step();
        Member()->Death();
    }
    const int expected = static_cast<int>(2.0f / engine::Vibration::kMinIntervalSeconds);
    EXPECT_GE(engine::Vibration::pulsesSent(), expected - 1);
    EXPECT_LE(engine::Vibration::pulsesSent(), expected + 1);
}

TEST_F(VibrationTest, SwitchedOffNothingPulses) {
    engine::Prefs::Instance().SetInt(PrefsKeys::kVibration, 0);
    Step();
    for (int frame = 0; frame < 30; ++frame) {
        Step();
        Member()->Death();
    }
    EXPECT_EQ(engine::Vibration::pulsesSent(), 0);
}

}  // namespace

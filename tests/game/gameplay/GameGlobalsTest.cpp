/*
 * Checks that support::ResetGlobals restores the static state the game keeps between runs: phase
 * flags, input, camera shake, sound priority, the object pool and the installed interfaces. A
 * table pairs each global with a way to change it and a test for its fresh value. The test resets,
 * changes every row, then resets once more and expects all rows fresh again.
 */
#include "game/characters/IRunContext.h"
#include "game/characters/PlayerInput.h"
#include "game/effects/CameraShake.h"
#include "game/effects/ICharacterEffects.h"
#include "game/effects/ObjectPool.h"
#include "game/effects/Sound.h"
#include "game/gameplay/GameplayManager.h"
#include "game/gameplay/IRunScreens.h"
#include "game/services/IAdsFacade.h"
#include "tests/game/gameplay/GameplayTestFixture.h"
#include "tests/support/Globals.h"
#include "tests/support/TestRun.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using rookmarch::managers::GameplayManager;

// Only its address matters here: it is installed as the current interface and never called.
struct NoEffects final : Stridewell::ICharacterEffects {
    void SpawnJumpEffect(const engine::Vec3&) override {}
    void SpawnFootStepEffect(const engine::Vec3&) override {}
};
struct NoAdsShown final : rookmarch::managers::IAdsFacade {
    void ShowRewardedVideo(Callback, Callback) override {}
    void ShowInterstitial(Callback) override {}
};

// A game global a test may leave changed: how it is changed, and whether it is as a fresh
// process has it.
struct Global {
    const char* name;
    // Must leave a value that fresh() rejects, or the row proves nothing.
    std::function<void()> dirty;
    std::function<bool()> fresh;
};

// A test that ends in a lost run, a castle battle or a shake must not hand them to the next test.
TEST(GameGlobals, ResetGlobalsPutsEachBackAsAFreshProcessHasIt) {
    // Static storage lets the captureless lambdas below name these objects, and keeps the
    // installed pointers valid after the test returns, even if a reset fails to remove them.
    static RecordingScreens screens;
    static support::TestRun run;
    static NoEffects effects;
    static NoAdsShown ads;
    // Current() returns a reference here, so there is no null to compare with. The address of the
    // default facade is noted before NoAdsShown replaces it.
    rookmarch::managers::IAdsFacade* noAds = &rookmarch::managers::IAdsFacade::Current();
    const Global globals[] = {
        {"GameplayManager::MainMenu", [] { GameplayManager::MainMenu = false; }, [] { return GameplayManager::MainMenu; }},
        {"GameplayManager::EndGame", [] { GameplayManager::EndGame = true; }, [] { return !GameplayManager::EndGame; }},
        {"PlayerInput::canControl", [] { Stridewell::PlayerInput::canControl = false; },
         [] { return Stridewell::PlayerInput::canControl; }},
        {"CameraShake::shakeDuration", [] { CameraShake::shakeDuration = 3.0f; }, [] { return CameraShake::shakeDuration == 0.0f; }},
        {"CameraShake::shakeAmount", [] { CameraShake::shakeAmount = 2.0f; }, [] { return CameraShake::shakeAmount == 0.7f; }},
        {"Sound::priority", [] { rookmarch::controller::Sound::priority = 9; },
         [] { return rookmarch::controller::Sound::priority == 0; }},
        {"ObjectPool", [] { ObjectPool::Set("step_fx", nullptr); }, [] { return ObjectPool::Count("step_fx") == 0; }},
        {"IRunScreens", [] { rookmarch::managers::IRunScreens::SetCurrent(&screens); },
         [] { return rookmarch::managers::IRunScreens::Current() == nullptr; }},
        {"IRunContext", [] { Stridewell::IRunContext::SetCurrent(&run); },
         [] { return Stridewell::IRunContext::Current() == nullptr; }},
        {"ICharacterEffects", [] { Stridewell::ICharacterEffects::SetCurrent(&effects); },
         [] { return Stridewell::ICharacterEffects::Current() == nullptr; }},
        {"IAdsFacade", [] { rookmarch::managers::IAdsFacade::SetCurrent(&ads); },
         [noAds] { return &rookmarch::managers::IAdsFacade::Current() == noAds; }},
    };
    // Earlier tests in the same process may have left changes behind, so the starting point is
    // reset too.
    support::ResetGlobals();
    for (const Global& g : globals) {
        SCOPED_TRACE(g.name);
        ASSERT_TRUE(g.fresh()) << "not fresh before the test";
        g.dirty();
        // Guards against an empty pass: a row whose dirty() had no effect would look restored
        // whatever the reset did.
        EXPECT_FALSE(g.fresh()) << "the test does not change it";
    }
    // All rows are dirty at this point, so a single call has to restore them together.
    support::ResetGlobals();
    for (const Global& g : globals) EXPECT_TRUE(g.fresh()) << g.name << " was not put back";
}

}  // namespace

/*
 * Returns the process to a known state between tests, which share one process and so its statics.
 * The engine half begins with the shutdown and then resets input, screen, prefs and the like; the
 * game half clears manager handles, run flags and installed services. ResetGlobals runs them in
 * that order. A new global that a test can change needs a line here, or its value leaks into the
 * next test.
 */
#include "tests/support/Globals.h"

#include "engine/core/Engine.h"
#include "engine/core/Layers.h"
#include "engine/core/Moments.h"
#include "engine/physics/Physics.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Light.h"
#include "engine/ui/Input.h"
#include "engine/ui/Screen.h"
#include "engine/ui/UiDrawList.h"
#include "engine/ui/Vibration.h"
#include "game/characters/IRunContext.h"
#include "game/characters/PlayerInput.h"
#include "game/data/DataManager.h"
#include "game/effects/CameraShake.h"
#include "game/effects/DecalPainter.h"
#include "game/effects/EffectManager.h"
#include "game/effects/ICharacterEffects.h"
#include "game/effects/ObjectPool.h"
#include "game/effects/Sound.h"
#include "game/gameplay/GameplayManager.h"
#include "game/gameplay/IRunScreens.h"
#include "game/services/AdsManager.h"
#include "game/services/AnalyticsManager.h"
#include "game/services/IAdsFacade.h"
#include "game/services/IAdsService.h"
#include "game/services/IAnalyticsService.h"
#include "game/ui/RewardScreen.h"
#include "game/ui/UIManager.h"

namespace support {

void ResetEngineGlobals() {
    engine::Engine::Get().Shutdown();
    engine::Input::Reset();
    engine::Vibration::Reset();
    engine::Screen::ResetToDefaults();
    engine::UiDrawList::Current().Clear();
    engine::Prefs::Reset();
    engine::Layers::ResetToDefaults();
    engine::RenderSettings::ResetToDefaults();
    // Gravity is a plain static that a test may overwrite, so its default is written out here:
    // 9.81 downwards along y.
    engine::Physics::gravity = engine::Vec3{0.0f, -9.81f, 0.0f};
    engine::Moments::Reset();
}

void ResetGameGlobals() {
    using namespace rookmarch;
    // A handle of a shut-down engine could name an object of the next one; forget them all.
    managers::DataManager::Instance = nullptr;
    managers::GameplayManager::Instance = nullptr;
    managers::EffectManager::Instance = nullptr;
    managers::AnalyticsManager::Instance = nullptr;
    managers::AdsManager::Instance = nullptr;
    ::DecalPainter::Instance = nullptr;
    managers::UIManager::Instance = nullptr;
    ui::RewardScreen::Instance = nullptr;

    // These flags outlive the scenes: a test that ended in mid-run would otherwise leave the next
    // one outside the main menu.
    managers::GameplayManager::MainMenu = true;
    managers::GameplayManager::EndGame = false;
    Stridewell::PlayerInput::canControl = true;
    ::CameraShake::shakeDuration = 0.0f;
    ::CameraShake::shakeAmount = 0.7f;
    controller::Sound::priority = 0;
    ::ObjectPool::Clear();

    // A test may have made its own object current, such as a TestRun that is gone once the test
    // ends; clearing the pointers keeps later code from calling into it.
    managers::IRunScreens::SetCurrent(nullptr);
    managers::IAdsFacade::SetCurrent(nullptr);
    Stridewell::IRunContext::SetCurrent(nullptr);
    Stridewell::ICharacterEffects::SetCurrent(nullptr);
    services::AnalyticsService::Reset();
    services::AdsService::Reset();
}

void ResetGlobals() {
    ResetEngineGlobals();
    ResetGameGlobals();
}

}  // namespace support

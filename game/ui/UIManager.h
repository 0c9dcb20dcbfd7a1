#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "game/characters/TouchFieldEvent.h"
#include "game/gameplay/IRunScreens.h"
#include "game/ui/DefeatCause.h"

class FixedTouchField;

namespace engine {
class GameObject;
}

namespace rookmarch::ui {
class EndGameScreen;
class RewardScreen;
class TopbarIngame;
class TutorialScreen;
}  // namespace rookmarch::ui

namespace rookmarch::managers {

// The screen manager of a gameplay scene: which of the menu, the HUD, the end-of-run screen and
// the key chest shows in each phase of the run. The first finger on the play area starts the
// run; the upgrade tutorial shows once. Lives on the scene's UI canvas.
//
// Screen sets (shown = its object active):
//   menu   start hint, main menu                      (first frame)
//   play   HUD (with its bar on normal levels)        (first finger on the play area)
//   ended  HUD without bar, end-of-run screen         (OnEndgame)
//   chest  HUD without bar, key chest                 (OnRewardEndgame)
class UIManager : public engine::Behaviour, public IRunScreens {
public:
    static engine::Ref<UIManager> Instance;

    // Scene data.
    engine::Ref<FixedTouchField> fixedTouchField;     // the play area; the run input reads it too
    engine::Ref<ui::TopbarIngame> topbarIngame;
    engine::Ref<engine::GameObject> tut;              // the start hint, shown with the menu only
    engine::Ref<engine::GameObject> btns;             // menu buttons withheld on the first level
    engine::Ref<engine::GameObject> mainMenuScreen;
    engine::Ref<ui::EndGameScreen> endGameScreen;
    engine::Ref<ui::RewardScreen> rewardScreen;
    engine::Ref<ui::TutorialScreen> tutorialScreen;
    engine::Ref<engine::GameObject> popupSetting;

    void OnPlayGame();
    // IRunScreens: the run is over; shows the end-of-run screen with the reward.
    void OnEndgame(bool isWin, int reward) override;
    void OnRewardEndgame();
    void OpenSetting();
    // Ends the upgrade tutorial for good.
    void OffTut();

    // IRunScreens: the HUD's bar and key display.
    void UpdateProcess(float process) override;
    void UpdateKeys() override;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void OnDestroy() override;

private:
    void OnPointerDown();
    void CheckTut();
    // What a lost run was lost to: the track before the castle battle, the garrison or the boss.
    ui::DefeatCause CauseOfDefeat() const;

    engine::Ref<FixedTouchField> subscribed_;
    TouchFieldEvent::Handle pointerDownHandle_ = 0;
};

}  // namespace rookmarch::managers

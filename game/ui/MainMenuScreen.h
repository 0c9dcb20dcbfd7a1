#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/ListenerList.h"
#include "engine/core/Ref.h"

namespace engine {
class Button;
class CanvasGroup;
class GameObject;
class Text;
}  // namespace engine

namespace rookmarch::ui {

// The screen over the gameplay scene before the run: level, gold and the three upgrades. Each row
// sells its upgrade for gold when the player can pay, or offers it for a rewarded video when not.
// The first touch on the play area (outside the menu's widgets) starts the run.
class MainMenuScreen : public engine::Behaviour {
public:
    // One upgrade row.
    struct UpgradeItem {
        engine::Ref<engine::Text> lv;                // "Level N"
        engine::Ref<engine::Text> coin;              // the price
        engine::Ref<engine::Button> btn;             // its click is bound to the row's click operation
        engine::Ref<engine::GameObject> upgradeIcon; // the row can be bought
        engine::Ref<engine::GameObject> videoUpgrade;// the video offer, shown instead of the price
        engine::Ref<engine::GameObject> goldUpgrade; // the gold price group
    };

    engine::Ref<engine::CanvasGroup> canvasGroup;  // fades the whole menu in
    engine::Ref<engine::Text> currentLevel;
    engine::Ref<engine::Text> currentGold;
    UpgradeItem atkUpgrade;
    UpgradeItem defendUpgrade;
    UpgradeItem goldUpgrade;

    static constexpr float kFadeInTime = 2.0f;
    static constexpr float kEffectDistance = 6.0f;  // metres in front of the camera for the upgrade sparkles

    void OnEnable() override;
    void OnDisable() override;

    void OnClick_UpgradeAtk();
    void OnClick_UpgradeDef();
    void OnClick_UpgradeGold();
    void OnClick_Setting();

private:
    void UpgradeAtk(bool free);
    void UpgradeDef(bool free);
    void UpgradeGold(bool free);
    // The effect, the sound and the crowd's upgrade animation after an upgrade call.
    void Celebrate(const UpgradeItem& row, bool result, int variant);
    void CheckUpgradeState();
    void UpdateGoldFunc(int obj);

    engine::ListenerList<int>::Handle goldHandle_ = 0;
};

}  // namespace rookmarch::ui

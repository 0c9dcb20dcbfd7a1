/*
 * Fills the menu from the user data and turns upgrade clicks into purchases. OnEnable fades the
 * menu in, subscribes to gold changes and sets up the rows; OnDisable takes back the subscription
 * and stops the fade. A click goes straight to the matching upgrade method when the player can pay
 * and through a rewarded video when not, and both ways end in Celebrate, which refreshes the rows.
 * Prices, stats and the question whether a row can be bought come from DataManager, so the menu
 * keeps no copy of them.
 */
#include "game/ui/MainMenuScreen.h"

#include "engine/core/GameObject.h"
#include "engine/core/Moments.h"
#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/ui/RectTransform.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"
#include "game/data/DataManager.h"
#include "game/effects/EffectManager.h"
#include "game/gameplay/GameplayManager.h"
#include "game/services/IAdsFacade.h"
#include "game/ui/UIManager.h"

#include <string>

namespace rookmarch::ui {

namespace {

// Dereferences the instance without a test, so it needs a live DataManager; OnEnable and the
// upgrade clicks check for one first.
managers::DataManager& Data() { return *managers::DataManager::Instance; }

// The gold price and the video offer share one condition, so exactly one of them is active. The
// stat counts from 0 and the label from 1: a stat of 0 reads "Level 1".
void Refresh(const MainMenuScreen::UpgradeItem& row, bool can, int stat, int price) {
    row.upgradeIcon->SetActive(can);
    row.goldUpgrade->SetActive(can);
    row.videoUpgrade->SetActive(!can);
    row.lv->SetText("Level " + std::to_string(stat + 1));
    row.coin->SetText(std::to_string(price));
}

}  // namespace

void MainMenuScreen::OnEnable() {
    canvasGroup->alpha = 0.0f;
    // A fade left from an earlier opening would write the same alpha as the new one, so it is
    // stopped first.
    engine::Tweens::Kill(canvasGroup.Get());
    engine::Tweens::Fade(canvasGroup.Get(), 1.0f, kFadeInTime).OnComplete([] { engine::Moments::Mark("menu"); });
    if (!managers::DataManager::Instance) return;  // a tool showing the screen alone
    managers::DataManager& data = Data();
    const managers::UserData& user = data.userData();
    currentLevel->SetText(user.CurrentBonusLevel == -1 ? "LEVEL. " + std::to_string(user.CurrentLevel + 1) : "BONUS LEVEL");
    engine::Ref<MainMenuScreen> self(this);
    // The listener reaches the menu through a Ref, so a call that comes after the menu is
    // destroyed does nothing.
    goldHandle_ = data.UpdateGoldCallback.AddListener([self](int gold) {
        if (MainMenuScreen* menu = self.Get()) menu->UpdateGoldFunc(gold);
    });
    // Sends the present amount through the callback, which fills the gold label at once instead of
    // at the next change. Other listeners on the same callback are called too.
    data.UpdateGoldCallback.Invoke(user.Gold);
    CheckUpgradeState();
}

void MainMenuScreen::OnDisable() {
    // The DataManager may already be gone when the scene is torn down, so it is tested before the
    // listener is removed.
    if (managers::DataManager* data = managers::DataManager::Instance.Get()) data->UpdateGoldCallback.RemoveListener(goldHandle_);
    goldHandle_ = 0;
    if (engine::CanvasGroup* g = canvasGroup.Get()) engine::Tweens::Kill(g);
}

void MainMenuScreen::UpdateGoldFunc(int obj) { currentGold->SetText(std::to_string(obj)); }

// Refreshes all three rows together, because they are paid from the same gold: buying one upgrade
// can turn another row from its price to the video offer.
void MainMenuScreen::CheckUpgradeState() {
    managers::DataManager& data = Data();
    const managers::UserData& u = data.userData();
    Refresh(atkUpgrade, data.CanUpgradeAtk(), u.Attack, u.AttackRequired);
    Refresh(defendUpgrade, data.CanUpgradeDefend(), u.Defend, u.DefendRequired);
    Refresh(goldUpgrade, data.CanUpgradeGold(), u.GoldIncrease, u.GoldRequired);
}

// ---- rows ----------------------------------------------------------------------------------------

void MainMenuScreen::OnClick_UpgradeAtk() {
    if (!managers::DataManager::Instance) return;
    // Asked again at the click, so the choice follows the player's gold now and not what the row
    // last showed.
    if (Data().CanUpgradeAtk()) {
        UpgradeAtk(false);
        return;
    }
    // The video pays in a later frame, maybe after the menu is gone.
    engine::Ref<MainMenuScreen> self(this);
    // Passes true for free, since the video is the payment; the gold path above passes false. No
    // second callback is given, so a video that does not pay out changes nothing here.
    managers::IAdsFacade::Current().ShowRewardedVideo([self] { if (MainMenuScreen* m = self.Get()) m->UpgradeAtk(true); }, nullptr);
}

void MainMenuScreen::OnClick_UpgradeDef() {
    if (!managers::DataManager::Instance) return;
    if (Data().CanUpgradeDefend()) {
        UpgradeDef(false);
        return;
    }
    // Held as a Ref for the same reason as in the attack row: the reward can arrive after the menu
    // has been destroyed.
    engine::Ref<MainMenuScreen> self(this);
    managers::IAdsFacade::Current().ShowRewardedVideo([self] { if (MainMenuScreen* m = self.Get()) m->UpgradeDef(true); }, nullptr);
}

void MainMenuScreen::OnClick_UpgradeGold() {
    if (!managers::DataManager::Instance) return;
    if (Data().CanUpgradeGold()) {
        UpgradeGold(false);
        return;
    }
    engine::Ref<MainMenuScreen> self(this);
    managers::IAdsFacade::Current().ShowRewardedVideo([self] { if (MainMenuScreen* m = self.Get()) m->UpgradeGold(true); }, nullptr);
}

void MainMenuScreen::UpgradeAtk(bool free) {
    const bool result = Data().UpgradeAttack(free);
    Celebrate(atkUpgrade, result, 2);
    // Comes after the purchase and does not look at its result, so an attack upgrade call made
    // during the tutorial ends it either way.
    if (Data().userData().tut)
        if (managers::UIManager* screens = managers::UIManager::Instance.Get()) screens->OffTut();
}

void MainMenuScreen::UpgradeDef(bool free) {
    const bool result = Data().UpgradeDefend(free);
    // Defence passes variant 1, while attack and gold pass 2; the number selects what
    // PlayerUpgrade is told.
    Celebrate(defendUpgrade, result, 1);
}

void MainMenuScreen::UpgradeGold(bool free) {
    const bool result = Data().UpgradeGold(free);
    Celebrate(goldUpgrade, result, 2);
}

// Gives the feedback for an upgrade call and brings the rows up to date. The sparkles, the sound
// and the pop are played even when the result is false; only the number handed to the
// GameplayManager differs, 0 instead of the variant.
void MainMenuScreen::Celebrate(const UpgradeItem& row, bool result, int variant) {
    engine::Transform* at = row.btn->transform();
    if (managers::EffectManager* fx = managers::EffectManager::Instance.Get()) {
        // The sparkles burst in the world just in front of the camera, where the button is seen.
        engine::Vec3 pos = at->position();
        if (const engine::Camera* cam = engine::Camera::main())
            if (auto* rt = row.btn->gameObject()->GetComponent<engine::RectTransform>()) {
                // The centre of the button on the screen, pushed kEffectDistance ahead of the
                // camera, becomes a world point that lines up with the button.
                const engine::Vec2 c = rt->ScreenRect().center();
                pos = cam->ScreenToWorldPoint({c.x, c.y, kEffectDistance});
            }
        fx->SpawnUpgradeEffect(pos, at);
        fx->SpawnUpgradeSound();
    }
    // The card itself pops, so the purchase is felt on the button the finger is on.
    const engine::Vec3 rest = at->localScale();
    engine::Tweens::Kill(at);
    // The way back is a second tween started when the first one ends. It goes through a Ref
    // because the button may have been destroyed in between.
    engine::Tweens::Scale(at, rest * 1.08f, 0.08f).SetUpdate(true).OnComplete([ref = engine::Ref<engine::Transform>(at), rest] {
        if (engine::Transform* t = ref.Get()) engine::Tweens::Scale(t, rest, 0.12f).SetUpdate(true);
    });
    if (managers::GameplayManager* game = managers::GameplayManager::Instance.Get()) game->PlayerUpgrade(result ? variant : 0);
    // Must follow the upgrade call, as the stat, the price and the remaining gold may all have
    // changed.
    CheckUpgradeState();
}

void MainMenuScreen::OnClick_Setting() {
    if (managers::UIManager* screens = managers::UIManager::Instance.Get()) screens->OpenSetting();
}

}  // namespace rookmarch::ui

// The row is registered as a struct of its own so that the component below can expose three fields
// of this type.
ENGINE_REGISTER_STRUCT(rookmarch::ui::MainMenuScreen::UpgradeItem, "rookmarch.ui.MainMenuScreen.UpgradeItem") {
    using Item = rookmarch::ui::MainMenuScreen::UpgradeItem;
    t.Field("lv", &Item::lv).Required();
    t.Field("coin", &Item::coin).Required();
    t.Field("btn", &Item::btn).Required();
    t.Field("upgradeIcon", &Item::upgradeIcon).Required();
    t.Field("videoUpgrade", &Item::videoUpgrade).Required();
    t.Field("goldUpgrade", &Item::goldUpgrade).Required();
}

ENGINE_REGISTER_COMPONENT(rookmarch::ui::MainMenuScreen, "rookmarch.ui.MainMenuScreen", engine::Behaviour) {
    using rookmarch::ui::MainMenuScreen;
    t.Field("canvasGroup", &MainMenuScreen::canvasGroup).Required();
    t.Field("currentLevel", &MainMenuScreen::currentLevel).Required();
    t.Field("currentGold", &MainMenuScreen::currentGold).Required();
    t.Field("atkUpgrade", &MainMenuScreen::atkUpgrade).Required();
    t.Field("defendUpgrade", &MainMenuScreen::defendUpgrade).Required();
    t.Field("goldUpgrade", &MainMenuScreen::goldUpgrade).Required();
    t.Method("OnClick_UpgradeAtk", &MainMenuScreen::OnClick_UpgradeAtk);
    t.Method("OnClick_UpgradeDef", &MainMenuScreen::OnClick_UpgradeDef);
    t.Method("OnClick_UpgradeGold", &MainMenuScreen::OnClick_UpgradeGold);
    t.Method("OnClick_Setting", &MainMenuScreen::OnClick_Setting);
}

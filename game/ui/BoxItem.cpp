/*
 * Takes one reward box from closed to open. Start puts up the closed picture; a press on Open asks
 * the shared RewardScreen for leave, draws an amount, shows it, pays it through DataManager and
 * reports back to the RewardScreen. The opened flag blocks a second payout until Start runs again.
 */
#include "game/ui/BoxItem.h"

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Reflect.h"
#include "engine/render/Camera.h"
#include "engine/ui/Sprite.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/data/DataManager.h"
#include "game/effects/EffectManager.h"
#include "game/services/AnalyticsManager.h"
#include "game/ui/LevelCaption.h"
#include "game/ui/RewardScreen.h"

namespace rookmarch::ui {

namespace {
constexpr float kRewardStartScale = 0.5f;
constexpr float kRewardPop = 0.3f;
}  // namespace

// Of the draws 1 to 100, 49 pay 50 gold, 20 pay 100, 10 pay 150, 10 pay 200, 7 pay 250 and 4 pay
// 400.
int BoxItem::GoldForDraw(int r) {
    if (r < 50) return 50;
    if (r < 70) return 100;
    if (r < 80) return 150;
    if (r < 90) return 200;
    if (r < 97) return 250;
    return 400;
}

int BoxItem::GetRandGold() { return GoldForDraw(engine::Random::Range(1, 101)); }

void BoxItem::Start() {
    opened = false;
    if (engine::UiImage* image = icon.Get()) image->sprite = close;
    if (engine::GameObject* label = reward.Get()) label->transform()->SetLocalScale(engine::Vec3(kRewardStartScale));
}

void BoxItem::Open() {
    RewardScreen* chest = RewardScreen::Instance.Get();
    // A refused press returns before anything has changed, so the same box can be tried again
    // later.
    if (opened || !chest || !chest->CanOpen()) return;
    managers::DataManager* data = managers::DataManager::Instance.Get();
    if (managers::AnalyticsManager* a = managers::AnalyticsManager::Instance.Get())
        a->PushOpenChestEvent(data ? data->userData().CurrentLevel : 0, 0, 0, 0, 0);
    // Stopped first, or the closed box's wobble would go on under the open picture.
    if (engine::Animator* idle = anim.Get()) idle->SetEnabled(false);
    opened = true;
    const int gold = GetRandGold();
    if (engine::Text* text = rewardText.Get()) text->text = GoldAmount(gold);
    if (engine::UiImage* image = icon.Get()) image->sprite = open;
    if (engine::GameObject* label = reward.Get()) {
        label->SetActive(true);
        engine::Tweens::Scale(label->transform(), 1.0f, kRewardPop);
    }
    // Pays the same number the label shows; without a DataManager the box still opens, but no gold
    // is added.
    if (data) data->AddGold(gold);
    chest->OpenBox();
    if (managers::EffectManager* fx = managers::EffectManager::Instance.Get()) {
        const engine::Camera* camera = engine::Camera::main();
        // With no main camera the sound is placed at the world origin.
        fx->SpawnOpenBoxSound(camera ? camera->transform()->position() : engine::Vec3(0.0f));
    }
}

}  // namespace rookmarch::ui

ENGINE_REGISTER_COMPONENT(rookmarch::ui::BoxItem, "rookmarch.ui.BoxItem", engine::Behaviour) {
    using T = rookmarch::ui::BoxItem;
    t.Field("anim", &T::anim);
    t.Field("reward", &T::reward).Required();
    t.Field("rewardText", &T::rewardText).Required();
    t.Field("icon", &T::icon).Required();
    t.Field("close", &T::close);
    t.Field("open", &T::open);
    t.Method("Open", &T::Open);
}

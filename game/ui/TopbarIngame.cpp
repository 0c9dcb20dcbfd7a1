/*
 * Fills the HUD from the progress record when it is enabled, and keeps the gold current through a
 * listener that lives until it is disabled. Run progress is pushed in through UpdateProcess, which
 * relies on OnEnable having emptied the bar.
 */
#include "game/ui/TopbarIngame.h"

#include "engine/core/GameObject.h"
#include "engine/core/Moments.h"
#include "engine/core/Reflect.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/data/DataManager.h"
#include "game/ui/LevelCaption.h"

#include <algorithm>

namespace rookmarch::ui {

namespace {
// The bar's share at which the run is marked as under way (pictures of the HUD are taken there).
constexpr float kRunMoment = 0.25f;

// Null without a data manager, so callers check it before reading. The pointer refers to the
// manager's own record and is fetched anew for each use.
const managers::UserData* Record() {
    managers::DataManager* data = managers::DataManager::Instance.Get();
    return data ? &data->userData() : nullptr;
}
}  // namespace

void TopbarIngame::OnEnable() {
    const managers::UserData* user = Record();
    if (!user) return;
    // Remembers the manager subscribed to, so that OnDisable removes the handle from that same
    // one, whatever Instance holds by then.
    goldSource_ = managers::DataManager::Instance;
    engine::Ref<TopbarIngame> self(this);
    goldHandle_ = goldSource_->UpdateGoldCallback.AddListener([self](int gold) {
        if (TopbarIngame* hud = self.Get()) hud->ShowGold(gold);
    });
    // A CurrentBonusLevel of -1 means a normal level; any other value hides the bar.
    const bool bonus = user->CurrentBonusLevel != -1;
    if (engine::GameObject* bar = processObj.Get()) bar->SetActive(!bonus);
    if (!bonus)
        if (engine::UiImage* fill = process.Get()) fill->fillAmount = 0.0f;
    if (engine::Text* caption = levelText.Get()) caption->text = LevelCaption(*user);
    UpdateKeys();
}

void TopbarIngame::OnDisable() {
    // The source is empty when OnEnable found no record, and then there is no listener to remove.
    if (managers::DataManager* data = goldSource_.Get()) data->UpdateGoldCallback.RemoveListener(goldHandle_);
    goldSource_.Reset();
    goldHandle_ = 0;
}

void TopbarIngame::ShowGold(int gold) {
    if (engine::Text* text = goldText.Get()) text->text = std::to_string(gold);
}

void TopbarIngame::UpdateKeys() {
    const managers::UserData* user = Record();
    if (!user) return;
    ShowGold(user->Gold);
    // With three images, five keys light all three and a negative count lights none.
    const int shown = std::clamp(user->CurrentKeys, 0, static_cast<int>(keys.size()));
    for (int i = 0; i < static_cast<int>(keys.size()); ++i)
        if (engine::UiImage* key = keys[static_cast<size_t>(i)].Get()) key->gameObject()->SetActive(i < shown);
}

void TopbarIngame::UpdateProcess(float _process) {
    engine::UiImage* fill = process.Get();
    if (!fill) return;
    // The old fill is read first so the moment is marked just on the crossing: going from 0.2 to
    // 0.3 marks it, going on to 0.5 does not. Emptying the bar in OnEnable arms it again.
    const float before = fill->fillAmount;
    fill->fillAmount = std::max(before, _process);
    if (before < kRunMoment && fill->fillAmount >= kRunMoment) engine::Moments::Mark("run");
}

void TopbarIngame::TurnOffProcess() {
    if (engine::GameObject* bar = processObj.Get()) bar->SetActive(false);
}

}  // namespace rookmarch::ui

ENGINE_REGISTER_COMPONENT(rookmarch::ui::TopbarIngame, "rookmarch.ui.TopbarIngame", engine::Behaviour) {
    using T = rookmarch::ui::TopbarIngame;
    t.Field("levelText", &T::levelText).Required();
    t.Field("goldText", &T::goldText).Required();
    t.Field("keys", &T::keys).Required();
    t.Field("process", &T::process).Required();
    t.Field("processObj", &T::processObj).Required();
    t.Method("UpdateKeys", &T::UpdateKeys);
    t.Method("TurnOffProcess", &T::TurnOffProcess);
}

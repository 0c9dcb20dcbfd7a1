/*
 * Runs the key chest screen, where held keys are spent on boxes and a rewarded video brings more.
 * Awake publishes Instance and Start plays the opening. OpenBox then takes a key for each box
 * until none is left and the video offer replaces the key row. A finished video either closes the
 * screen, when no box is left, or calls OnReset to go on. The key count lives in DataManager, so
 * the images and the top bar are redrawn from it after each change.
 */
#include "game/ui/RewardScreen.h"

#include "engine/core/GameObject.h"
#include "engine/core/Moments.h"
#include "engine/core/Reflect.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Image.h"
#include "game/data/DataManager.h"
#include "game/services/AnalyticsManager.h"
#include "game/services/IAdsFacade.h"
#include "game/ui/BoxItem.h"
#include "game/ui/NextScene.h"
#include "game/ui/ScreenData.h"
#include "game/ui/TopbarIngame.h"
#include "game/ui/UIManager.h"

namespace rookmarch::ui {

engine::Ref<RewardScreen> RewardScreen::Instance;

namespace {

constexpr float kPopupStartScale = 0.7f;
constexpr float kPopupIn = 0.3f;
constexpr float kRevealStep = 0.15f;
constexpr int kKeysPerVideo = 2;

void SetShown(const engine::Ref<engine::GameObject>& go, bool shown) {
    if (engine::GameObject* g = go.Get()) g->SetActive(shown);
}

managers::DataManager* Data() { return managers::DataManager::Instance.Get(); }

void LogChest(int open, int clickVideo, int videoSuccess, int videoFail) {
    managers::AnalyticsManager* a = managers::AnalyticsManager::Instance.Get();
    if (!a) return;
    managers::DataManager* data = Data();
    a->PushOpenChestEvent(data ? data->userData().CurrentLevel : 0, open, clickVideo, videoSuccess, videoFail);
}

void RefreshHud() {
    managers::UIManager* screens = managers::UIManager::Instance.Get();
    if (TopbarIngame* hud = screens ? screens->topbarIngame.Get() : nullptr) hud->UpdateKeys();
}

}  // namespace

// OpenBox and ShowKeys use the key count as an index into keys, so there must be an image for each
// key. For the boxes, 9 passes, while 8 (even) and 1 (too few) fail.
void RewardScreen::CheckSceneData() const {
    if (items.size() < 3 || items.size() % 2 == 0)
        FailScreenData(*this, "items", "needs an odd number of boxes, at least 3, has " + std::to_string(items.size()));
    if (keys.size() < static_cast<size_t>(managers::kMaxKeys))
        FailScreenData(*this, "keys", "needs an image for each of 3 keys, has " + std::to_string(keys.size()));
}

void RewardScreen::Awake() {
    CheckSceneData();
    Instance = this;
    // Shrunk here so that the tween begun from Start has a smaller size to grow from.
    if (engine::Transform* p = popup.Get()) p->SetLocalScale(engine::Vec3(kPopupStartScale));
}

void RewardScreen::OnDestroy() {
    // Clears the reference only if it is still this screen's, so that a newer screen which has
    // already registered keeps its place.
    if (Instance == this) Instance.Reset();
}

void RewardScreen::Start() { StartCoroutine(OpeningRoutine()); }

engine::Coroutine RewardScreen::OpeningRoutine() {
    LogChest(1, 0, 0, 0);
    if (engine::Transform* p = popup.Get()) engine::Tweens::Scale(p, 1.0f, kPopupIn).SetEase(engine::Ease::OutBounce);
    SetShown(key, true);
    SetShown(btns, false);
    SetShown(nothanks, false);
    if (const managers::DataManager* data = Data()) ShowKeys(data->userData().CurrentKeys);
    // Reveals the boxes one by one. The wait also runs for an empty entry, so nine entries take 9
    // * 0.15 = 1.35 s before the chest is marked complete.
    for (const engine::Ref<BoxItem>& item : items) {
        if (BoxItem* box = item.Get()) box->gameObject()->SetActive(true);
        co_await engine::WaitForSeconds(kRevealStep);
    }
    engine::Moments::Mark("chest");
}

bool RewardScreen::CanOpen() const {
    const managers::DataManager* data = Data();
    return data && data->userData().CurrentKeys > 0;
}

void RewardScreen::OpenBox() {
    managers::DataManager* data = Data();
    // If no key could be spent, nothing on the screen changes.
    if (!data || !data->SpendKey()) return;
    // Read after spending, the count is also the index of the image to hide: going from 3 keys to
    // 2 hides keys[2], the last one lit.
    const int held = data->userData().CurrentKeys;
    if (held < static_cast<int>(keys.size()))
        if (engine::UiImage* image = keys[static_cast<size_t>(held)].Get()) image->gameObject()->SetActive(false);
    // The last key is gone, so the key row gives way to the video offer and the way out.
    if (held == 0) {
        SetShown(btns, true);
        SetShown(key, false);
        SetShown(nothanks, true);
    }
    RefreshHud();
}

void RewardScreen::OnClick_GetKeys() {
    LogChest(0, 1, 0, 0);
    // The video may end after this screen is gone, so the callback tests a reference before it
    // grants anything.
    engine::Ref<RewardScreen> self(this);
    managers::IAdsFacade::Current().ShowRewardedVideo(
        [self] {
            RewardScreen* chest = self.Get();
            managers::DataManager* data = Data();
            if (!chest || !data) return;
            data->SetKeys(kKeysPerVideo);
            // With every box open the new keys have nothing to open, so the player moves on to the
            // next scene.
            if (chest->IsCleanAllBoxs()) chest->OnClick_Close();
            else chest->OnReset();
            LogChest(0, 0, 1, 0);
        },
        [] { LogChest(0, 0, 0, 1); });
}

void RewardScreen::OnClick_Close() { LoadNextGameplayScene(); }

// An empty entry doesn't count as a closed box, so it can't keep the screen from finishing.
bool RewardScreen::IsCleanAllBoxs() const {
    for (const engine::Ref<BoxItem>& item : items)
        if (const BoxItem* box = item.Get(); box && !box->Opened()) return false;
    return true;
}

// Undoes what OpenBox did at the last key: with keys held again, the key row returns and the offer
// is hidden. A count of zero keeps the offer up.
void RewardScreen::OnReset() {
    const managers::DataManager* data = Data();
    const int held = data ? data->userData().CurrentKeys : 0;
    SetShown(btns, held == 0);
    SetShown(key, held != 0);
    SetShown(nothanks, held == 0);
    ShowKeys(held);
    RefreshHud();
}

// Sets every image on or off, so it can also light those that OpenBox hid. A count of 2 lights
// images 0 and 1 and darkens the rest.
void RewardScreen::ShowKeys(int count) {
    for (size_t i = 0; i < keys.size(); ++i)
        if (engine::UiImage* image = keys[i].Get()) image->gameObject()->SetActive(static_cast<int>(i) < count);
}

}  // namespace rookmarch::ui

// The two methods are registered by name so that the screen's buttons can be bound to them in
// scene data.
ENGINE_REGISTER_COMPONENT(rookmarch::ui::RewardScreen, "rookmarch.ui.RewardScreen", engine::Behaviour) {
    using T = rookmarch::ui::RewardScreen;
    t.Field("popup", &T::popup).Required();
    t.Field("items", &T::items).Required();
    t.Field("key", &T::key).Required();
    t.Field("keys", &T::keys).Required();
    t.Field("btns", &T::btns).Required();
    t.Field("nothanks", &T::nothanks).Required();
    t.Method("OnClick_GetKeys", &T::OnClick_GetKeys);
    t.Method("OnClick_Close", &T::OnClick_Close);
}

#include "game/ui/UIManager.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "game/characters/FixedTouchField.h"
#include "game/data/DataManager.h"
#include "game/gameplay/GameplayManager.h"
#include "game/ui/EndGameScreen.h"
#include "game/ui/RewardScreen.h"
#include "game/ui/TopbarIngame.h"
#include "game/ui/TutorialScreen.h"

namespace rookmarch::managers {

engine::Ref<UIManager> UIManager::Instance;

namespace {

void Show(engine::GameObject* go, bool shown) {
    if (go) go->SetActive(shown);
}

template <typename T>
void Show(const engine::Ref<T>& screen, bool shown) {
    if (T* s = screen.Get()) s->gameObject()->SetActive(shown);
}

void Show(const engine::Ref<engine::GameObject>& go, bool shown) { Show(go.Get(), shown); }

}  // namespace

void UIManager::Awake() {
    // The chest wakes only when it is first shown; its data is checked now, at load.
    if (ui::RewardScreen* chest = rewardScreen.Get()) chest->CheckSceneData();
    Instance = this;
    IRunScreens::SetCurrent(this);
}

void UIManager::OnDestroy() {
    if (IRunScreens::Current() == this) IRunScreens::SetCurrent(nullptr);
    if (Instance == this) Instance.Reset();
}

void UIManager::OnEnable() {
    FixedTouchField* field = fixedTouchField.Get();
    if (!field) return;
    subscribed_ = field;
    pointerDownHandle_ = field->pointerDown.AddListener([this] { OnPointerDown(); });
}

void UIManager::OnDisable() {
    if (FixedTouchField* field = subscribed_.Get()) field->pointerDown.RemoveListener(pointerDownHandle_);
    subscribed_.Reset();
    pointerDownHandle_ = 0;
}

void UIManager::Start() {
    // A finger already down when the scene came up can start the run before the screens wake:
    // the run's set then, never the menu over a running crowd.
    if (!GameplayManager::MainMenu && !GameplayManager::EndGame) {
        OnPlayGame();
        return;
    }
    // The menu set.
    Show(topbarIngame, false);
    Show(tut, true);
    Show(mainMenuScreen, true);
    Show(endGameScreen, false);
    Show(rewardScreen, false);
    CheckTut();
}

void UIManager::CheckTut() {
    DataManager* data = DataManager::Instance.Get();
    if (!data) return;
    const UserData& user = data->userData();
    Show(btns, user.CurrentLevel != 0);
    if (user.CurrentLevel == 1 && user.tut) {
        // The overlay asks for an upgrade first: "hold to run" would contradict it under the dim.
        Show(tutorialScreen, true);
        Show(tut, false);
    }
    if (user.CurrentLevel >= 2 && user.tut) data->FinishTutorial();
}

void UIManager::OnPointerDown() {
    // The end-of-run and chest screens lie over the play area and take every touch; should one
    // slip through anyway, the run is over and must not bring the HUD back over the reward.
    if (GameplayManager::EndGame) return;
    OnPlayGame();
    GameplayManager::MainMenu = false;
}

void UIManager::OnPlayGame() {
    Show(tut, false);
    Show(topbarIngame, true);
    Show(mainMenuScreen, false);
    Show(endGameScreen, false);
    Show(rewardScreen, false);
}

ui::DefeatCause UIManager::CauseOfDefeat() const {
    const GameplayManager* gm = GameplayManager::Instance.Get();
    // The castle battle had not begun: the crowd fell on the track.
    if (!gm || !gm->CanEndGame) return ui::DefeatCause::Track;
    const DataManager* data = DataManager::Instance.Get();
    if (!data) return ui::DefeatCause::Castle;
    const auto rows = data->levelBossConfigs().find(data->CurrentLevelIndex());
    const bool boss = rows != data->levelBossConfigs().end() && !rows->second.empty() && rows->second.front().id_boss != -1;
    return boss ? ui::DefeatCause::Boss : ui::DefeatCause::Castle;
}

void UIManager::OnEndgame(bool isWin, int reward) {
    Show(tut, false);
    Show(topbarIngame, true);
    Show(mainMenuScreen, false);
    Show(endGameScreen, true);
    Show(rewardScreen, false);
    if (ui::TopbarIngame* hud = topbarIngame.Get()) hud->TurnOffProcess();
    if (ui::EndGameScreen* end = endGameScreen.Get()) {
        if (!isWin) end->SetDefeatCause(CauseOfDefeat());
        end->Show(isWin, reward);
    }
}

void UIManager::OnRewardEndgame() {
    Show(tut, false);
    Show(topbarIngame, true);
    Show(mainMenuScreen, false);
    Show(endGameScreen, false);
    Show(rewardScreen, true);
    if (ui::TopbarIngame* hud = topbarIngame.Get()) hud->TurnOffProcess();
}

void UIManager::OpenSetting() { Show(popupSetting, true); }

void UIManager::OffTut() {
    if (ui::TutorialScreen* tutorial = tutorialScreen.Get()) {
        tutorial->Refesh();
        tutorial->gameObject()->SetActive(false);
    }
    if (GameplayManager::MainMenu && !GameplayManager::EndGame) Show(tut, true);
    if (DataManager* data = DataManager::Instance.Get()) data->FinishTutorial();
}

void UIManager::UpdateProcess(float process) {
    if (ui::TopbarIngame* hud = topbarIngame.Get()) hud->UpdateProcess(process);
}

void UIManager::UpdateKeys() {
    if (ui::TopbarIngame* hud = topbarIngame.Get()) hud->UpdateKeys();
}

}  // namespace rookmarch::managers

ENGINE_REGISTER_COMPONENT(rookmarch::managers::UIManager, "rookmarch.managers.UIManager", engine::Behaviour) {
    using T = rookmarch::managers::UIManager;
    t.Field("fixedTouchField", &T::fixedTouchField).Required();
    t.Field("topbarIngame", &T::topbarIngame).Required();
    t.Field("tut", &T::tut).Required();
    t.Field("btns", &T::btns).Required();
    t.Field("mainMenuScreen", &T::mainMenuScreen).Required();
    t.Field("endGameScreen", &T::endGameScreen).Required();
    t.Field("rewardScreen", &T::rewardScreen).Required();
    t.Field("tutorialScreen", &T::tutorialScreen).Required();
    t.Field("popupSetting", &T::popupSetting).Required();
    t.Method("OnPlayGame", &T::OnPlayGame);
    t.Method("OnRewardEndgame", &T::OnRewardEndgame);
    t.Method("OpenSetting", &T::OpenSetting);
    t.Method("OffTut", &T::OffTut);
}

/*
 * Start runs Load, which begins loading the gameplay scene with its activation held back, tweens
 * the bar to full and then lets the scene take over. The bar shows elapsed time, not the load's
 * real progress.
 */
#include "game/ui/UILoading.h"

#include "engine/core/Engine.h"
#include "engine/core/Moments.h"
#include "engine/core/Reflect.h"
#include "engine/core/SceneManager.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Image.h"
#include "game/data/DataManager.h"

namespace rookmarch::ui {

std::string UILoading::SceneToLoad(int currentBonusLevel) {
    // Any value but -1 picks the bonus scene, 0 included.
    return currentBonusLevel == -1 ? "gameplay" : "gameplay_canon";
}

void UILoading::Start() { StartCoroutine(Load()); }

void UILoading::SetValue(float v) {
    curValue = v;
    imgProgressBar->fillAmount = v;
}

engine::Coroutine UILoading::Load() {
    co_await engine::NextFrame();
    SetValue(0.0f);
    const managers::DataManager* data = managers::DataManager::Instance.Get();
    const int bonus = data ? data->userData().CurrentBonusLevel : -1;
    async = engine::Engine::Get().scenes().LoadSceneAsync(SceneToLoad(bonus));
    // Set before the coroutine waits; otherwise a quick load could replace this screen while the
    // bar is still filling.
    async->allowSceneActivation = false;
    engine::Ref<UILoading> self(this);
    bool halfMarked = false;
    // Both callbacks check the Ref first; with the screen gone the getter reports the end value
    // and the setter does nothing.
    engine::Tweens::To([self] { return self ? self->curValue : 1.0f; },
                       [self, halfMarked](float v) mutable {
                           if (!self) return;
                           self->SetValue(v);
                           // The moment a picture of the loading screen shows it at work.
                           if (!halfMarked && v >= 0.5f) {
                               // The flag is the lambda's own copy, kept between calls by mutable,
                               // so only the first value of 0.5 or more leaves a mark.
                               halfMarked = true;
                               engine::Moments::Mark("loading");
                           }
                       },
                       1.0f, kLoadTime, this);
    co_await engine::WaitForSeconds(kLoadTime);
    async->allowSceneActivation = true;
}

}  // namespace rookmarch::ui

ENGINE_REGISTER_COMPONENT(rookmarch::ui::UILoading, "rookmarch.ui.UILoading", engine::Behaviour) {
    t.Field("imgProgressBar", &rookmarch::ui::UILoading::imgProgressBar).Required();
}

#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Coroutine.h"
#include "engine/core/Ref.h"

#include <memory>
#include <string>

namespace engine {
class AsyncOperation;
class UiImage;
}  // namespace engine

namespace rookmarch::ui {

// The loading screen of the first scene: fills its bar over four seconds while the gameplay scene
// the progress record asks for loads in the background, then lets that scene replace it (never
// before the four seconds, later if the load takes longer).
class UILoading : public engine::Behaviour {
public:
    engine::Ref<engine::UiImage> imgProgressBar;   // filled image
    std::shared_ptr<engine::AsyncOperation> async; // the gameplay scene being loaded
    float curValue = 0.0f;                         // the bar, 0..1

    static constexpr float kLoadTime = 4.0f;

    void Start() override;

    // "gameplay" for a normal level, "gameplay_canon" when a bonus level is due.
    static std::string SceneToLoad(int currentBonusLevel);

private:
    engine::Coroutine Load();
    void SetValue(float v);
};

}  // namespace rookmarch::ui

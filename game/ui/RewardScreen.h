#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Coroutine.h"
#include "engine/core/Ref.h"

#include <vector>

namespace engine {
class GameObject;
class Transform;
class UiImage;
}  // namespace engine

namespace rookmarch::ui {

class BoxItem;

// The key chest: three keys open three of its boxes, each paying a random amount of gold. Out of
// keys, a rewarded video gives two more, or the player leaves for the next gameplay scene.
//
// The box count must be odd and at least 3: with 3 keys first and 2 per video, the last closed
// box is then always opened with the last key, so the leave button appears.
class RewardScreen : public engine::Behaviour {
public:
    static engine::Ref<RewardScreen> Instance;

    // Scene data.
    engine::Ref<engine::Transform> popup;             // pops in from 0.7 of its size
    std::vector<engine::Ref<BoxItem>> items;          // in reveal order; all start hidden
    engine::Ref<engine::GameObject> key;              // the key counter, while keys remain
    std::vector<engine::Ref<engine::UiImage>> keys;   // image i shows while i < CurrentKeys
    engine::Ref<engine::GameObject> btns;             // more keys for a video; pulses while shown
    engine::Ref<engine::GameObject> nothanks;         // leaves the screen

    // Throws engine::DataError for a chest that could trap the player (see above) or lacks key
    // images. The screen manager runs it when the scene loads, long before the chest wakes.
    void CheckSceneData() const;

    bool CanOpen() const;
    // Spends one key for an opened box.
    void OpenBox();
    void OnClick_GetKeys();
    void OnClick_Close();

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    engine::Coroutine OpeningRoutine();
    bool IsCleanAllBoxs() const;
    void OnReset();
    void ShowKeys(int count);
};

}  // namespace rookmarch::ui

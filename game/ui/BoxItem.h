#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

#include <memory>

namespace engine {
class Animator;
class GameObject;
class Text;
class Sprite;
class UiImage;
}  // namespace engine

namespace rookmarch::ui {

// One box of the key chest: a key opens it and it pays a random amount of gold.
class BoxItem : public engine::Behaviour {
public:
    // Scene data.
    engine::Ref<engine::Animator> anim;       // idle wobble of the closed box
    engine::Ref<engine::GameObject> reward;   // the gold label, hidden until it opens
    engine::Ref<engine::Text> rewardText;
    engine::Ref<engine::UiImage> icon;
    std::shared_ptr<engine::Sprite> close;    // the closed box's picture
    std::shared_ptr<engine::Sprite> open;     // the open box's picture

    bool Opened() const { return opened; }

    // The box's button: opens it when a key is left.
    void Open();

    // 50 to 400 gold by the chest's table, from one draw of 1..100.
    static int GetRandGold();
    static int GoldForDraw(int r);

    void Start() override;

private:
    bool opened = false;
};

}  // namespace rookmarch::ui

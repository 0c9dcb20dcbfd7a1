#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

namespace Stridewell {
class CharacterAnimator;
}

namespace rookmarch::controller {

// Mounts the sword and the shield the player's progress entitles a crowd character to, reusing
// each character's own models through the object pool, and tells the animator about the sword.
class ItemController : public engine::Behaviour {
public:
    engine::Ref<engine::Transform> leftHand;   // shield mount; the skeleton's left hand when unset
    engine::Ref<engine::Transform> rightHand;  // sword mount; the skeleton's right hand when unset
    engine::Ref<Stridewell::CharacterAnimator> characterAnimator;  // found at wake
    int swordCurrentIndex = -1;
    int shieldCurrentIndex = -1;
    engine::Ref<engine::GameObject> currentSword;
    engine::Ref<engine::GameObject> currentShield;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    void UpdateSword();
    void UpdateShield();
    void UpdateState();

private:
    // One slot (sword or shield): swaps the mounted model for index idx. With an index outside the
    // configuration's list it reports the data error (once) and keeps the mounted model.
    void Mount(const char* kind, int idx, int& currentIndex, engine::Ref<engine::GameObject>& current, bool sword);
    engine::Transform* Hand(bool right);

    int statHandle_ = 0;
    bool subscribed_ = false;
};

}  // namespace rookmarch::controller

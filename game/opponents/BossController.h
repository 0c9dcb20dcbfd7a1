#pragma once

#include "engine/core/Ref.h"
#include "game/characters/Controller.h"

#include <cstdint>

namespace engine {
class GameObject;
class Renderer;
class Text;
class UiImage;
}  // namespace engine

namespace Stridewell {
class PlayerController;
}

namespace rookmarch::controller {

// The one large enemy of a boss level. Idle until the crowd reaches the castle; then it walks to
// the nearest member and strikes, each strike (the attack clip's "OnAttackEvent") hurting up to
// totalDamage members around that member, at once (hammer) or by missile (magic). Its armor stays
// in the progress record, so what an attempt took off carries over to the next one.
class BossController : public Stridewell::Controller {
public:
    enum class BossType : int32_t { Hammer = 0, Magic = 1 };

    BossType bossType = BossType::Hammer;
    float radiusToAttack = 25.0f;  // compared with the SQUARED distance to the target: 25 = 5 units
    float radiusDamage = 3.0f;     // radius of a strike around the target (strictly inside)
    int totalDamage = 2;           // most members one strike hurts; 0 or less: all in the radius
    engine::Ref<engine::Renderer> skinnedMeshRenderer;  // body that takes the enemy colour
    engine::Ref<engine::GameObject> canvasbar;          // health bar, shown while it has a target
    engine::Ref<engine::UiImage> healthBar;             // fill: armor / maxArmor
    engine::Ref<engine::Text> healthText;               // armor in decimal
    engine::Ref<Stridewell::PlayerController> target;   // never cleared once set
    int maxArmor = 0;                                   // full armor at this level

    void LoadData();
    // The strike, at the impact moment of the attack clip.
    void OnAttackEvent();

    // Controller
    void Init() override {}
    void OnCharacterUpdate() override;
    void OnCharacterFixedUpdate() override {}
    void Death() override;
    void ReceiveDamage(int amount) override;
    void Attack() override {}
    void TakeDamage() override {}  // the clip's hit moments deal nothing; OnAttackEvent does
    void Win() override;

    void Start() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void ShowArmor();
    void SetBarShown(bool shown);

    bool loaded_ = false;  // armor holds this level's value (until then nothing is stored)
};

}  // namespace rookmarch::controller

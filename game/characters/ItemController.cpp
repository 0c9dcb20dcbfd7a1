#include "game/characters/ItemController.h"

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"
#include "game/characters/CharacterAnimator.h"
#include "game/data/DataManager.h"
#include "game/data/GameConfig.h"
#include "game/effects/ObjectPool.h"

#include <fmt/format.h>

namespace rookmarch::controller {

ENGINE_REGISTER_COMPONENT(ItemController, "rookmarch.controller.ItemController", engine::Behaviour) {
    t.Field("leftHand", &ItemController::leftHand);
    t.Field("rightHand", &ItemController::rightHand);
    t.Field("swordCurrentIndex", &ItemController::swordCurrentIndex);
    t.Field("shieldCurrentIndex", &ItemController::shieldCurrentIndex);
    t.Method("UpdateSword", &ItemController::UpdateSword);
    t.Method("UpdateShield", &ItemController::UpdateShield);
}

namespace {
managers::DataManager* Data() { return managers::DataManager::Instance.Get(); }
}  // namespace

void ItemController::Awake() {
    characterAnimator = GetComponent<Stridewell::CharacterAnimator>();
    UpdateSword();
    UpdateShield();
}

void ItemController::OnEnable() {
    if (managers::DataManager* dm = Data(); dm && !subscribed_) {
        statHandle_ = dm->UpdateStatCallback.AddListener([self = engine::Ref<ItemController>(this)] {
            if (ItemController* c = self.Get()) c->UpdateState();
        });
        subscribed_ = true;
    }
}

void ItemController::OnDisable() {
    if (!subscribed_) return;
    if (managers::DataManager* dm = Data()) dm->UpdateStatCallback.RemoveListener(statHandle_);
    subscribed_ = false;
}

void ItemController::UpdateState() {
    UpdateSword();
    UpdateShield();
}

engine::Transform* ItemController::Hand(bool right) {
    engine::Ref<engine::Transform>& hand = right ? rightHand : leftHand;
    if (!hand) {
        // Templates built on a skeleton need not name the hands.
        if (auto* a = GetComponent<engine::Animator>())
            hand = a->GetBoneTransform(right ? engine::HumanBodyBones::RightHand : engine::HumanBodyBones::LeftHand);
    }
    return hand ? hand.Get() : transform();
}

void ItemController::Mount(const char* kind, int idx, int& currentIndex, engine::Ref<engine::GameObject>& current,
                           engine::Transform* mount, bool sword) {
    if (idx < 0 || idx == currentIndex) return;
    const int owner = gameObject()->GetInstanceID();
    if (engine::GameObject* old = current.Get()) {
        ObjectPool::Set(fmt::format("{}_{}_{}", kind, owner, currentIndex), old);
        old->SetActive(false);
    }
    engine::GameObject* model = ObjectPool::Get<engine::GameObject>(fmt::format("{}_{}_{}", kind, owner, idx));
    if (!model) {
        const util::GameConfig& config = *Data()->gameConfig;
        engine::GameObject* prefab = sword ? config.GetSwordPrefab(idx) : config.GetShieldPrefab(idx);
        model = engine::Instantiate(prefab, mount);
    }
    model->SetActive(true);
    model->transform()->SetLocalPosition(engine::Vec3(0.0f));
    current = model;
    currentIndex = idx;
}

void ItemController::UpdateSword() {
    managers::DataManager* dm = Data();
    const int idx = dm ? dm->userData().SwordIndex : -1;
    if (idx >= 0 && idx != swordCurrentIndex) Mount("Sword", idx, swordCurrentIndex, currentSword, Hand(true), true);
    if (Stridewell::CharacterAnimator* a = characterAnimator.Get()) a->SetWeapon(idx >= 0);
}

void ItemController::UpdateShield() {
    managers::DataManager* dm = Data();
    const int idx = dm ? dm->userData().ShieldIndex : -1;
    if (idx >= 0 && idx != shieldCurrentIndex) Mount("Shield", idx, shieldCurrentIndex, currentShield, Hand(false), false);
}

}  // namespace rookmarch::controller

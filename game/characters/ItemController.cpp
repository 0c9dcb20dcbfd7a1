#include "game/characters/ItemController.h"

#include "engine/anim/Animator.h"
#include "engine/core/AssetDatabase.h"
#include "engine/core/DataError.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"
#include "game/characters/CharacterAnimator.h"
#include "game/data/DataManager.h"
#include "game/data/GameConfig.h"
#include "game/effects/ObjectPool.h"

#include <fmt/format.h>

#include <stdexcept>
#include <string>

namespace rookmarch::controller {

ENGINE_REGISTER_COMPONENT(ItemController, "rookmarch.controller.ItemController", engine::Behaviour) {
    t.Field("leftHand", &ItemController::leftHand);
    t.Field("rightHand", &ItemController::rightHand);
    t.Field("swordCurrentIndex", &ItemController::swordCurrentIndex, engine::FieldRange::AtLeast(-1));  // -1: none
    t.Field("shieldCurrentIndex", &ItemController::shieldCurrentIndex, engine::FieldRange::AtLeast(-1));
    t.Method("UpdateSword", &ItemController::UpdateSword);
    t.Method("UpdateShield", &ItemController::UpdateShield);
}

namespace {

managers::DataManager* Data() { return managers::DataManager::Instance.Get(); }

// The last bad index reported per slot (sword, shield). A whole crowd runs into the same bad index
// at once; the designer needs to read it once, not once per member and upgrade.
int g_reportedBad[2] = {-1, -1};

void ReportOnce(bool sword, int idx, const std::string& message) {
    int& reported = g_reportedBad[sword ? 0 : 1];
    if (reported == idx) return;
    reported = idx;
    engine::Log::Error("{}; the character keeps what it holds", message);
}

// The template of model idx, or null after reporting why there is none.
engine::GameObject* FindPrefab(bool sword, int idx) {
    const char* list = sword ? "swordPrefabs" : "shieldPrefabs";
    managers::DataManager* dm = Data();
    const util::GameConfig* config = dm ? dm->gameConfig.get() : nullptr;
    if (!config) {
        ReportOnce(sword, idx, fmt::format("no game configuration to find {}[{}] in", list, idx));
        return nullptr;
    }
    const std::string file = engine::AssetDatabase::Get().PathOf(config);
    try {
        engine::GameObject* prefab = sword ? config->GetSwordPrefab(idx) : config->GetShieldPrefab(idx);
        if (prefab) return prefab;
        ReportOnce(sword, idx, engine::DataError(file, fmt::format("{}[{}]", list, idx), "names no template").what());
    } catch (const engine::DataError& e) {
        ReportOnce(sword, idx, e.what());  // the template file itself is bad; it names itself
    } catch (const std::out_of_range&) {
        const size_t count = (sword ? config->swordPrefabs : config->shieldPrefabs).size();
        ReportOnce(sword, idx,
                   engine::DataError(file, list,
                                     fmt::format("UserData.{} {} is outside the list of {} entries",
                                                 sword ? "SwordIndex" : "ShieldIndex", idx, count))
                       .what());
    }
    return nullptr;
}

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
    // A named hand is read by the gear under it, so its animator keeps it posed.
    if (hand)
        if (auto* a = GetComponent<engine::Animator>()) a->KeepBonePosed(hand.Get());
    return hand ? hand.Get() : transform();
}

void ItemController::Mount(const char* kind, int idx, int& currentIndex, engine::Ref<engine::GameObject>& current,
                           bool sword) {
    int& reported = g_reportedBad[sword ? 0 : 1];
    if (idx < 0 || idx == currentIndex) {
        reported = -1;  // the record and the hand agree again
        return;
    }
    const int owner = gameObject()->GetInstanceID();
    // The new model first: with a bad index the hand keeps its old one, and once the index is good
    // again the swap goes ahead as usual.
    engine::GameObject* model = ObjectPool::Get<engine::GameObject>(fmt::format("{}_{}_{}", kind, owner, idx));
    if (!model) {
        engine::GameObject* prefab = FindPrefab(sword, idx);
        if (!prefab) return;
        model = engine::Instantiate(prefab, Hand(sword));  // the sword goes in the right hand
    }
    reported = -1;
    if (engine::GameObject* old = current.Get()) {
        ObjectPool::Set(fmt::format("{}_{}_{}", kind, owner, currentIndex), old);
        old->SetActive(false);
    }
    model->SetActive(true);
    model->transform()->SetLocalPosition(engine::Vec3(0.0f));
    current = model;
    currentIndex = idx;
}

void ItemController::UpdateSword() {
    managers::DataManager* dm = Data();
    const int idx = dm ? dm->userData().SwordIndex : -1;
    Mount("Sword", idx, swordCurrentIndex, currentSword, true);
    // A sword only when one is really in the hand: a bad index with nothing mounted stays unarmed.
    if (Stridewell::CharacterAnimator* a = characterAnimator.Get()) a->SetWeapon(idx >= 0 && currentSword);
}

void ItemController::UpdateShield() {
    managers::DataManager* dm = Data();
    const int idx = dm ? dm->userData().ShieldIndex : -1;
    Mount("Shield", idx, shieldCurrentIndex, currentShield, false);
}

}  // namespace rookmarch::controller

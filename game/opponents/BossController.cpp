/*
 * Plays a boss from its first frame to its death. Start takes armor and damage from the level data
 * and lists the boss with the gameplay manager; from then on OnCharacterUpdate does nothing until
 * the castle sets state to Attack_2. After that the boss walks to one crowd member and starts the
 * attack animation, whose event calls OnAttackEvent to deal the damage. Hits on the boss go
 * through ReceiveDamage to Death, which unlists it before asking for the win check. The armor left
 * is handed to DataManager whenever the boss is disabled or wins.
 */
#include "game/opponents/BossController.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/characters/Character.h"
#include "game/characters/CharacterAnimator.h"
#include "game/characters/PlayerController.h"
#include "game/data/DataManager.h"
#include "game/data/GameConfig.h"
#include "game/data/Utils.h"
#include "game/effects/EffectManager.h"
#include "game/effects/ObjectPool.h"
#include "game/gameplay/GameplayManager.h"
#include "game/opponents/MissileFire.h"

#include <algorithm>
#include <string>
#include <typeindex>

namespace rookmarch::controller {

using engine::Vec3;
using managers::DataManager;
using managers::EffectManager;
using managers::GameplayManager;
using Stridewell::PlayerController;
using Stridewell::State;
namespace math = engine::math;

// ---- the first frame ---------------------------------------------------------------------------

void BossController::Start() {
    death = false;
    DataManager* data = DataManager::Instance.Get();
    // The level data may be absent, as in a tool scene; the body then keeps its template colour.
    if (engine::Renderer* body = skinnedMeshRenderer.Get(); body && data && data->gameConfig)
        body->material()->SetColor(util::Utils::SHADER_COLOR, data->gameConfig->enemyColor);
    if (GameplayManager* gm = GameplayManager::Instance.Get()) gm->AddEnemy(this);
    LoadData();
}

void BossController::LoadData() {
    DataManager* data = DataManager::Instance.Get();
    if (data) {
        // front() needs at least one boss row for the current level.
        const managers::LevelBossConfig& row = data->GetCurrentLevelBossConfig().front();
        maxArmor = DataManager::GetDefendBoss(row.level_boss);
        // maxArmor must be set first: it is passed in as the full value for the stored armor.
        armor = data->GetCurrentBossArmor(maxArmor);
        damage = DataManager::GetAttackBoss(row.level_boss);
        // From here on OnDisable and Win may write armor back.
        loaded_ = true;
    }
    ShowArmor();
    SetBarShown(false);
}

// Fill is the armor share as a float: 30 of 120 gives 0.25, where integer division would give 0. A
// maxArmor of 0 shows an empty bar instead of dividing by zero.
void BossController::ShowArmor() {
    if (engine::UiImage* bar = healthBar.Get())
        bar->SetFillAmount(maxArmor > 0 ? static_cast<float>(armor) / static_cast<float>(maxArmor) : 0.0f);
    if (engine::Text* text = healthText.Get()) text->SetText(std::to_string(armor));
}

// Called every frame of the battle, so it touches the object only when the state really changes.
void BossController::SetBarShown(bool shown) {
    engine::GameObject* bar = canvasbar.Get();
    if (bar && bar->activeSelf() != shown) bar->SetActive(shown);
}

// ---- every frame -------------------------------------------------------------------------------

void BossController::OnCharacterUpdate() {
    if (GameplayManager::EndGame || death || GameplayManager::MainMenu || state != State::Attack_2) return;
    const GameplayManager* gm = GameplayManager::Instance.Get();
    // Looked up only while there is no target, so the boss stays on its chosen member even if
    // another comes closer.
    if (!target && gm) {
        Stridewell::Controller* nearest = gm->GetClosestPlayer(transform()->position());
        target = nearest ? nearest->AsPlayerController() : nullptr;
    }
    Stridewell::CharacterAnimator* anim = Anim();
    const PlayerController* t = target.Get();
    // With nobody to chase the boss stands still, hides its bar and leaves the attack animation;
    // the next frame searches again.
    if (!t) {
        SetBarShown(false);
        if (Character) Character->SetMovementInput(Vec3(0.0f));
        if (anim) anim->EndAttack();
        return;
    }
    SetBarShown(true);
    const Vec3 offset = t->transform()->position() - transform()->position();
    // Squared length against radiusToAttack: at the default 25, an offset of (3, 0, 4) gives
    // exactly 25 and the boss keeps walking, while (3, 0, 3) gives 18 and it strikes. Height
    // counts in this distance.
    if (math::SqrMagnitude(offset) < radiusToAttack) {
        if (anim) anim->BeginAttack();
        if (Character) Character->SetMovementInput(Vec3(0.0f));
        return;
    }
    Vec3 dir = math::SafeNormalize(offset);
    // Height is dropped after normalising, so a target above or below gives a shorter input: (0,
    // -3, 4) becomes (0, -0.6, 0.8) and then (0, 0, 0.8).
    dir.y = 0.0f;
    if (Character) Character->SetMovementInput(dir);
    if (anim) anim->EndAttack();
}

void BossController::OnAttackEvent() {
    const PlayerController* t = target.Get();
    const GameplayManager* gm = GameplayManager::Instance.Get();
    // The animation can fire its event with no target chosen; such a strike hits nobody.
    if (!t || !gm) return;
    // Centred on the target, not on the boss.
    const std::vector<Stridewell::Controller*> victims =
        gm->GetAllPlayerInRadius(t->transform()->position(), radiusDamage, totalDamage);
    // victims is a local list, so deaths caused inside the loop cannot upset the iteration.
    for (Stridewell::Controller* victim : victims) {
        if (bossType == BossType::Hammer) {
            victim->ReceiveDamage(damage);
        } else if (bossType == BossType::Magic) {
            // Spent missiles are reused from the pool; a new one is made only when the pool
            // returns none, and its template is checked before it is instantiated.
            MissileFire* missile = ObjectPool::Get<MissileFire>(std::type_index(typeid(MissileFire)));
            if (!missile) {
                const util::GameConfig& config = *DataManager::Instance->gameConfig;
                MissileFire::CheckTemplate(config.missileFire);
                missile = engine::Instantiate(config.missileFire.Get())->GetComponent<MissileFire>();
            }
            missile->gameObject()->SetActive(true);
            // The damage lands with the missile, on the member chosen now wherever it has run
            // since, and only if the boss still stands; a dead victim ignores it by itself.
            missile->Fire(victim->transform()->position(),
                          [boss = engine::Ref<BossController>(this), hit = engine::Ref<Stridewell::Controller>(victim)] {
                              // Both references are resolved at impact, because boss or victim may
                              // be gone by then. The damage value is also read at that moment.
                              BossController* b = boss.Get();
                              Stridewell::Controller* v = hit.Get();
                              if (b && !b->death && v) v->ReceiveDamage(b->damage);
                          });
        }
    }
}

// ---- combat ------------------------------------------------------------------------------------

void BossController::ReceiveDamage(int amount) {
    // Several hits can arrive in one frame; those after the killing one are ignored, with no sound
    // and no second Death.
    if (death) return;
    if (EffectManager* fx = EffectManager::Instance.Get()) fx->SpawnHitSound(transform()->position());
    // Clamped at zero, so 5 armor hit for 8 leaves 0 and the equality test below catches every
    // overkill.
    armor = std::max(0, armor - amount);
    if (armor == 0) Death();
    ShowArmor();
}

void BossController::Death() {
    if (death) return;
    const Vec3 p = transform()->position();
    if (EffectManager* fx = EffectManager::Instance.Get()) {
        fx->SpawnDeathSound(p);
        fx->SpawnEnemyBloodEffect(p);
    }
    // Deactivating runs OnDisable at once, so armor must already hold its final value here.
    gameObject()->SetActive(false);  // stores the armor, 0 now
    death = true;
    if (GameplayManager* gm = GameplayManager::Instance.Get()) {
        // The boss leaves the enemy list before CheckWin, or it would still count as an opponent
        // and hold back the win.
        gm->RemoveEnemy(this);
        gm->CheckWin();
    }
}

void BossController::Win() {
    if (Stridewell::CharacterAnimator* a = Anim()) a->Win();
    // The crowd is lost: what this attempt took off is kept now, not only when the scene goes,
    // so an app closed on the end-of-run screen keeps it too.
    if (loaded_)
        if (DataManager* data = DataManager::Instance.Get()) data->SetCurrentBossArmor(armor);
}

void BossController::OnDisable() {
    // Also when the scene goes at the end of an attempt: the next attempt starts from here. Not
    // before this level's armor was read, or a default would overwrite what is stored.
    if (!loaded_) return;
    if (DataManager* data = DataManager::Instance.Get()) data->SetCurrentBossArmor(armor);
}

void BossController::OnDestroy() {
    // After a death this is the second removal of the same boss, so RemoveEnemy has to accept a
    // controller that is no longer listed.
    if (GameplayManager* gm = GameplayManager::Instance.Get()) gm->RemoveEnemy(this);
}

}  // namespace rookmarch::controller

// Names and numbers must stay in step with the enumerators in the header.
ENGINE_REGISTER_ENUM(rookmarch::controller::BossController::BossType, {{"Hammer", 0}, {"Magic", 1}});

// These names are what templates use to fill the fields. target and maxArmor are left out because
// they are found or computed at run time.
ENGINE_REGISTER_COMPONENT(rookmarch::controller::BossController, "rookmarch.controller.BossController",
                          Stridewell::Controller) {
    using B = rookmarch::controller::BossController;
    t.Field("bossType", &B::bossType);
    t.Field("radiusToAttack", &B::radiusToAttack);
    t.Field("radiusDamage", &B::radiusDamage);
    t.Field("totalDamage", &B::totalDamage);
    t.Field("skinnedMeshRenderer", &B::skinnedMeshRenderer);
    t.Field("canvasbar", &B::canvasbar);
    t.Field("healthBar", &B::healthBar);
    t.Field("healthText", &B::healthText);
    // The attack clip finds the strike by this string; renaming it would leave the boss swinging
    // without damage.
    t.Method("OnAttackEvent", &B::OnAttackEvent);
}

/*
 * Runs the finale of a level at its castle. CheckData vets the template beforehand; in play, Awake
 * registers the castle and Start decides from the level's boss row whether a boss is spawned. The
 * first crowd member to enter the trigger opens the gate: a normal castle waits for the gate to
 * land before StartBattle spawns the garrison, while a boss castle starts fighting at once.
 * Everything spawned goes into enemies, which later tells castle fighters from track stragglers
 * and gives the count of survivors to store.
 */
#include "game/opponents/CastleArea.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/DataError.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Reflect.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/ParticleSystem.h"
#include "engine/tween/TweenManager.h"
#include "game/characters/PlayerCamera.h"
#include "game/characters/PlayerInput.h"
#include "game/data/DataManager.h"
#include "game/data/GameConfig.h"
#include "game/effects/EffectManager.h"
#include "game/effects/ObjectPool.h"
#include "game/gameplay/GameplayManager.h"
#include "game/opponents/BossController.h"
#include "game/opponents/EnemyController.h"
#include "game/opponents/KingController.h"
#include "game/opponents/MissileFire.h"

#include <fmt/format.h>

#include <algorithm>

namespace rookmarch::controller {

using managers::DataManager;
using managers::GameplayManager;
using Stridewell::State;

namespace {

constexpr float kGateEffectHeight = 0.0f;  // the track's floor, where the gate sinks in

// Where a castle is placed in its module file: the object names from the root down.
std::string ObjectPath(const engine::Transform* t) {
    std::string path;
    // The root's own name is left out: for a Gate under Castle under the root, the loop builds
    // "Gate", then "Castle/Gate", and stops at the root because it has no parent. The root itself
    // yields ".".
    for (; t && t->parent(); t = t->parent()) path = path.empty() ? t->gameObject()->name() : t->gameObject()->name() + "/" + path;
    return path.empty() ? "." : path;
}

// "[i].field" of the first boss-table row of the current level, as the table file numbers it.
std::string BossRowField(const DataManager& data, const char* field) {
    const int level = data.CurrentLevelIndex();
    const auto& rows = data.rawLevelBoss();
    // The index is counted over the whole table, not over the rows of this level, so a match in
    // the third row gives "[2].id_boss".
    const auto it = std::find_if(rows.begin(), rows.end(), [&](const managers::LevelBossConfig& r) { return r.level == level; });
    return fmt::format("[{}].{}", it - rows.begin(), field);
}

}  // namespace

// ---- lifecycle ---------------------------------------------------------------------------------

void CastleArea::Awake() {
    // Needs the gameplay manager to be awake already; without one the castle is simply not
    // registered.
    if (GameplayManager* gm = GameplayManager::Instance.Get()) gm->RegisterCastleArea(this);
    started = false;
}

void CastleArea::OnDestroy() {
    if (GameplayManager* gm = GameplayManager::Instance.Get()) gm->UnregisterCastleArea(this);
}

void CastleArea::Start() {
    DataManager* data = DataManager::Instance.Get();
    if (!data) return;  // a tool scene: a castle with nobody to fight
    const managers::LevelBossConfig& row = data->GetCurrentLevelBossConfig().front();
    // An id_boss of -1 marks a level without a boss. OnTriggerEnter relies on this flag, so it has
    // to be settled before the crowd arrives.
    isBossMap = row.id_boss != -1;
    if (isBossMap) SpawnBoss(row.id_boss);
}

void CastleArea::CheckData(const std::string& file) const {
    const DataManager* data = DataManager::Instance.Get();
    if (!data || !data->gameConfig) return;
    const std::string where = ObjectPath(transform()) + ".";
    // Stops at the first failed condition; the error names the object path and the field, as in
    // "Castle.king".
    const auto require = [&](bool ok, const char* field, const char* what) {
        if (!ok) throw engine::DataError(file, where + field, what);
    };
    require(castleGate.Get(), "castleGate", "the castle needs its gate");
    require(characterParent.Get(), "characterParent", "the castle needs a parent for its garrison");
    require(downPosition.Get(), "downPosition", "the castle needs the foot of its climb");
    require(upPosition.Get(), "upPosition", "the castle needs the top of its climb");
    require(king.Get(), "king", "the castle needs its king");
    // Comes after the checks above because it dereferences king and upPosition without testing
    // them.
    CheckKingPath(file, where);
    // Empty entries are refused in both spot lists, whichever of the two this level uses.
    for (const auto& s : spawnPositions) require(s.Get(), "spawnPositions", "a garrison spot is not set");
    for (const auto& s : bossPositions) require(s.Get(), "bossPositions", "a boss spot is not set");

    const util::GameConfig& config = *data->gameConfig;
    const managers::LevelBossConfig& row = data->GetCurrentLevelBossConfig().front();
    // A level without a boss needs garrison spots only; everything below concerns the boss
    // template.
    if (row.id_boss == -1) {
        require(!spawnPositions.empty(), "spawnPositions", "a castle without a boss needs at least one garrison spot");
        return;
    }
    require(!bossPositions.empty(), "bossPositions", "a boss level's castle needs at least one boss spot");
    // Has to precede the indexing below. With 3 templates, ids 0 to 2 pass and 3 throws. The error
    // points at the boss table, where the wrong number is written.
    if (row.id_boss < 0 || row.id_boss >= static_cast<int>(config.bossPrefabs.size()))
        throw engine::DataError(data->levelBossConfigJson, BossRowField(*data, "id_boss"),
                                fmt::format("boss {} is outside bossPrefabs of {} ({} templates)", row.id_boss,
                                            util::GameConfig::kDefaultPath, config.bossPrefabs.size()));
    const util::TemplateRef& bossRef = config.bossPrefabs[static_cast<size_t>(row.id_boss)];
    const engine::GameObject* boss = bossRef.Get();
    const BossController* bc = boss ? boss->GetComponent<BossController>() : nullptr;
    // The blame depends on what is wrong: an empty reference is reported against the game config
    // entry, a template lacking the component against the template's own file.
    if (!bc)
        throw engine::DataError(bossRef.empty() ? util::GameConfig::kDefaultPath : bossRef.path,
                                bossRef.empty() ? fmt::format("bossPrefabs[{}]", row.id_boss) : "components",
                                "a boss template needs a rookmarch.controller.BossController on its root");
    if (!boss->GetComponent<engine::CharacterController>())
        throw engine::DataError(bossRef.path, "components", "a boss template needs an engine.CharacterController");
    // Only a magic boss fires missiles, so a hammer boss does not need a valid missile template.
    if (bc->bossType == BossController::BossType::Magic) MissileFire::CheckTemplate(config.missileFire);
}

void CastleArea::CheckKingPath(const std::string& file, const std::string& where) const {
    // The king shows up as the winner is set on the top and jumps out along its moveDir; a path
    // that runs through the top runs it through the winner's body.
    const engine::GameObject* k = king.Get();
    // The component is looked up on the king object itself, not on its children.
    const KingController* kc = k->GetComponent<KingController>();
    if (!kc) throw engine::DataError(file, where + "king", "the king needs a rookmarch.controller.KingController");
    const engine::Vec3 from = k->transform()->position();
    const engine::Vec3 top = upPosition->position();
    // Measured on the ground plane, x and z only; a difference in height does not count as
    // clearance.
    const engine::Vec2 start{from.x, from.z};
    const engine::Vec2 winner{top.x, top.z};
    const engine::Vec2 way{kc->moveDir.x, kc->moveDir.z};
    engine::Vec2 nearest = start;
    // Finds the point of the king's path nearest to the winner. From (0, 0) along (0, 2) with the
    // winner at (3, 4), the factor is 8 / 4 = 2, the point is (0, 4) and the clearance 3. The max
    // keeps the path from reaching behind the king, and a zero moveDir skips the division and
    // leaves the start point.
    if (glm::dot(way, way) > 0.0f) nearest += way * std::max(0.0f, glm::dot(winner - start, way) / glm::dot(way, way));
    const float clearance = glm::length(nearest - winner);
    if (clearance < KingController::kClearOfWinner)
        throw engine::DataError(file, where + "king",
                                fmt::format("the king's way out passes {:.2f} from upPosition, where the winner stands; "
                                            "it must keep {:.1f} clear",
                                            clearance, KingController::kClearOfWinner));
}

// ---- arrival and the battle --------------------------------------------------------------------

void CastleArea::OnTriggerEnter(engine::Collider& other) {
    // Each crowd member entering can raise this; inCastle lets only the first one through, so gate
    // and battle start once.
    if (inCastle || !other.gameObject()->CompareTag("Player")) return;
    inCastle = true;
    GameplayManager* gm = GameplayManager::Instance.Get();
    if (Stridewell::PlayerCamera* camera = gm ? gm->_playerCamera() : nullptr) camera->CameraOnAttack();
    // The boss already stands in the castle since Start, whereas a normal garrison is spawned only
    // once the battle begins.
    if (isBossMap) StartBossBattle();
    else OpenCastle();
}

// Slides the gate open and, if asked, starts the battle when it has landed.
void CastleArea::TweenGate(bool startBattleAfter) {
    engine::Transform* gate = castleGate.Get();
    // With no gate there is no tween whose completion could start the battle, so it is started
    // directly; otherwise the run would hang here.
    if (!gate) {
        if (startBattleAfter) StartBattle();
        return;
    }
    // The gate lands open with a thud of dust and a shake of the camera; on a normal level the
    // garrison comes out then.
    engine::Tweens::LocalMoveZ(gate, kGateOpenZ, kGateSeconds)
        .OnComplete([self = engine::Ref<CastleArea>(this), startBattleAfter] {
            // The castle may be destroyed while the tween runs, hence the reference captured
            // instead of a bare this.
            CastleArea* area = self.Get();
            if (!area) return;
            if (engine::Transform* g = area->castleGate.Get(); g && managers::EffectManager::Instance) {
                // The dust takes x and z from the gate but its height from the floor constant,
                // since the gate's pivot may lie elsewhere.
                const engine::Vec3 at = g->position();
                managers::EffectManager::Instance->SpawnGateEffect({at.x, kGateEffectHeight, at.z});
            }
            if (startBattleAfter) area->StartBattle();
        });
}

void CastleArea::OpenCastle() { TweenGate(true); }

void CastleArea::DropStragglers(GameplayManager& gm) const {
    // The finale is between the crowd and this castle. Track enemies the crowd outran are still
    // listed; left there, they would keep the last castle death from ever winning the run.
    for (size_t i = gm.enemiesList.size(); i-- > 0;) {
        Stridewell::Controller* e = gm.enemiesList[i];
        // Membership is decided by game object. StartBattle calls this before spawning its
        // garrison; on a boss level the boss is already in enemies and so stays listed.
        const bool ours = std::any_of(enemies.begin(), enemies.end(),
                                      [&](const engine::Ref<engine::GameObject>& o) { return o.Get() == e->gameObject(); });
        if (!ours) gm.RemoveEnemy(e);
    }
}

void CastleArea::StartBattle() {
    // Allows UpdateRemainEnemiesCount to store a result from now on.
    started = true;
    GameplayManager* gm = GameplayManager::Instance.Get();
    if (gm) {
        // Set before any enemy can die and before the CheckWin below, so that the run is allowed
        // to end by then.
        gm->CanEndGame = true;
        DropStragglers(*gm);
    }
    // The player stops steering here; the Attack_2 state set below puts the crowd into its fight.
    Stridewell::PlayerInput::canControl = false;
    if (managers::EffectManager* fx = managers::EffectManager::Instance.Get()) fx->WarmBattleSounds();
    if (gm) gm->SetPlayerState(State::Attack_2);
    DataManager* data = DataManager::Instance.Get();
    // The stored count, so a retry meets only the enemies left from the last attempt. Without
    // level data nobody is spawned.
    const int n = data ? data->GetCurrentEnemiesCount() : 0;
    // The loop number doubles as the preferred spot of each enemy.
    for (int i = 0; i < n; ++i) SpawnEnemy(i);
    // A castle with no garrison left is won as soon as its battle starts.
    if (n == 0 && gm) gm->CheckWin();
}

void CastleArea::StartBossBattle() {
    // False because the fight does not wait for the gate: it opens alongside, and the rest of this
    // method starts the battle itself.
    TweenGate(false);
    started = true;
    GameplayManager* gm = GameplayManager::Instance.Get();
    if (gm) {
        // As in StartBattle, ending the run is allowed and stragglers are dropped before anyone
        // fights.
        gm->CanEndGame = true;
        DropStragglers(*gm);
    }
    Stridewell::PlayerInput::canControl = false;
    if (managers::EffectManager* fx = managers::EffectManager::Instance.Get()) fx->WarmBattleSounds();
    // This wakes the boss: until its state is Attack_2, its per-frame update returns early.
    if (BossController* boss = bossController.Get()) boss->state = State::Attack_2;
    if (gm) gm->SetPlayerState(State::Attack_2);
}

// Places one garrison enemy, reusing a pooled one where possible.
void CastleArea::SpawnEnemy(int posIndex) {
    const int spots = static_cast<int>(spawnPositions.size());
    if (spots == 0) return;
    // Enemies beyond the number of spots share them at random: with 4 spots and 6 enemies, 0 to 3
    // each get their own, and 4 and 5 land on any of the four.
    if (posIndex < 0 || posIndex >= spots) posIndex = engine::Random::Range(0, spots);
    const engine::Transform* spot = spawnPositions[static_cast<size_t>(posIndex)].Get();

    // The pool is asked first; a template is instantiated under characterParent only when it has
    // nothing to give.
    Stridewell::Controller* pooled = ObjectPool::Get<Stridewell::Controller>(kEnemyPoolKey);
    engine::GameObject* enemy = pooled ? pooled->gameObject() : nullptr;
    if (!enemy) {
        const util::GameConfig& config = *DataManager::Instance->gameConfig;
        engine::GameObject* tpl = config.enemyPrefab.Get();
        if (!tpl) throw engine::DataError(util::GameConfig::kDefaultPath, "enemyPrefab", "the castle garrison needs an enemy template");
        enemy = engine::Instantiate(tpl, characterParent.Get());
    }
    // The capsule is off during the move so that it is a teleport, not a slide.
    engine::CharacterController* capsule = enemy->GetComponent<engine::CharacterController>();
    if (capsule) capsule->SetEnabled(false);
    if (spot) enemy->transform()->SetPositionAndRotation(spot->position(), spot->rotation());
    if (capsule) capsule->SetEnabled(true);
    // A pooled enemy may come back inactive; it is switched on only after it stands on its spot.
    enemy->SetActive(true);
    // UpdateRemainEnemiesCount counts the survivors from this list, so every spawned enemy has to
    // be entered.
    enemies.push_back(enemy);
    // Listed at once rather than on its first frame, so no death in between finds the castle empty.
    if (GameplayManager* gm = GameplayManager::Instance.Get())
        if (EnemyController* e = enemy->GetComponent<EnemyController>()) gm->AddEnemy(e);
}

void CastleArea::SpawnBoss(int id) {
    const util::GameConfig& config = *DataManager::Instance->gameConfig;
    const int spots = static_cast<int>(bossPositions.size());
    // One spot is drawn at random. Without any, the boss stays where its template places it under
    // characterParent.
    const engine::Transform* spot = spots > 0 ? bossPositions[static_cast<size_t>(engine::Random::Range(0, spots))].Get() : nullptr;
    engine::GameObject* tpl = config.GetBossPrefab(id);
    engine::GameObject* boss = engine::Instantiate(tpl, characterParent.Get());
    engine::CharacterController* capsule = boss->GetComponent<engine::CharacterController>();
    // Capsule off during the move for the same reason as in SpawnEnemy: the boss is to be set
    // down, not slid along.
    if (capsule) capsule->SetEnabled(false);
    if (spot) boss->transform()->SetPositionAndRotation(spot->position(), spot->rotation());
    if (capsule) capsule->SetEnabled(true);
    // Being in this list is what spares the boss in DropStragglers.
    enemies.push_back(boss);
    // Kept so that StartBossBattle can switch the boss into its attack state.
    bossController = boss->GetComponent<BossController>();
}

// ---- the end of the run ------------------------------------------------------------------------

void CastleArea::UpdateRemainEnemiesCount() {
    // Before the battle a normal castle has spawned nobody, and storing that zero would wipe out
    // the garrison for the next attempt.
    if (!started) return;
    int alive = 0;
    for (const auto& e : enemies)
        if (const engine::GameObject* go = e.Get(); go && go->activeSelf()) ++alive;
    if (DataManager* data = DataManager::Instance.Get()) data->SetCurrentEnemiesCount(std::max(0, alive));
}

// Returns at once; the effects play on over the following seconds.
void CastleArea::PlayEffectWin() { StartCoroutine(playeffectwin()); }

engine::Coroutine CastleArea::playeffectwin() {
    // The castle's own sources follow the sound setting like every other sound of the game.
    const DataManager* data = DataManager::Instance.Get();
    // Sound is on when there is no level data to ask.
    const float volume = !data || data->IsOnSound() ? 1.0f : 0.0f;
    for (const auto& s : winSounds) {
        if (engine::AudioSource* source = s.Get()) {
            // Volume is set before Play so that a muted game does not let out the first moment of
            // the sound.
            source->volume = volume;
            source->Play();
        }
    }
    // Effects go off one after another: entry i starts after i intervals. An empty entry is
    // skipped but still takes up its interval, so the later ones keep their timing.
    for (size_t i = 0; i < winEffects.size(); ++i) {
        if (engine::ParticleSystem* fx = winEffects[i].Get()) fx->gameObject()->SetActive(true);
        co_await engine::WaitForSeconds(kWinEffectInterval);
    }
}

}  // namespace rookmarch::controller

// Lists what a castle template may set. Battle state such as inCastle, started, enemies and
// bossController is left out, since the castle fills it in while playing.
ENGINE_REGISTER_COMPONENT(rookmarch::controller::CastleArea, "rookmarch.controller.CastleArea", engine::Behaviour) {
    using C = rookmarch::controller::CastleArea;
    t.Field("winEffects", &C::winEffects);
    t.Field("winSounds", &C::winSounds);
    t.Field("spawnPositions", &C::spawnPositions);
    t.Field("bossPositions", &C::bossPositions);
    t.Field("castleGate", &C::castleGate);
    t.Field("characterParent", &C::characterParent);
    t.Field("downPosition", &C::downPosition);
    t.Field("upPosition", &C::upPosition);
    t.Field("camAttack", &C::camAttack);
    t.Field("camEndgame", &C::camEndgame);
    t.Field("king", &C::king);
    // These methods can be called by name, so the strings must stay as they are even if the C++
    // names change.
    t.Method("OpenCastle", &C::OpenCastle);
    t.Method("StartBattle", &C::StartBattle);
    t.Method("StartBossBattle", &C::StartBossBattle);
    t.Method("PlayEffectWin", &C::PlayEffectWin);
}

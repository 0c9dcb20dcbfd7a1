/*
 * Runs one level from wake-up to result. Awake resets the shared flags, publishes the manager to
 * the characters and, in a run scene, sets the fog colour and lays the track. Fighters then enter
 * and leave the lists that the queries, the running sound and the progress measure read. CheckWin
 * and CheckLose judge those same lists, and whichever first sets EndGame decides the run. A
 * DataManager must be awake before a run scene starts and before a result is recorded. The lists
 * hold raw pointers, so a fighter has to leave them before it is destroyed.
 */
#include "game/gameplay/GameplayManager.h"

#include "engine/anim/Animator.h"
#include "engine/core/DataError.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Layers.h"
#include "engine/core/Reflect.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "game/characters/Character.h"
#include "game/characters/CharacterAnimator.h"
#include "game/characters/Controller.h"
#include "game/characters/PlayerCamera.h"
#include "game/characters/PlayerController.h"
#include "game/characters/PlayerInput.h"
#include "game/data/DataManager.h"
#include "game/data/GameConfig.h"
#include "game/effects/EffectManager.h"
#include "game/gameplay/ICanonController.h"
#include "game/gameplay/ICastleArea.h"
#include "game/gameplay/IRunScreens.h"
#include "game/services/AnalyticsManager.h"

#include <algorithm>
#include <limits>

namespace rookmarch::managers {

bool GameplayManager::MainMenu = true;
bool GameplayManager::EndGame = false;
engine::Ref<GameplayManager> GameplayManager::Instance;

using Stridewell::Controller;
using Stridewell::State;

namespace {

constexpr int kWinRewardBase = 450;
constexpr int kWinRewardPerGoldLevel = 150;
constexpr int kLoseReward = 50;

float SqrDistance(const engine::Vec3& a, const engine::Vec3& b) { return engine::math::SqrMagnitude(a - b); }

bool IsActive(const Controller* c) { return c->gameObject()->activeInHierarchy(); }

// Turns a missing DataManager into an error that names the step needing it, so callers can use the
// reference without a null test.
DataManager& RequireData(const char* what) {
    DataManager* data = DataManager::Instance.Get();
    if (!data) throw engine::DataError("scene", "DataManager", std::string("no DataManager woke before ") + what);
    return *data;
}

}  // namespace

// ---- wake-up and the per-frame loop ------------------------------------------------------------

void GameplayManager::Awake() {
    Instance = this;
    // The two phase flags are static and outlive a scene, so each new manager has to put them back
    // to the menu phase.
    MainMenu = true;
    EndGame = false;
    CanEndGame = false;
    isBoosting = false;
    keyPositions_.clear();
    playerInput_ = engine::FindObjectOfType<Stridewell::PlayerInput>();
    playerCamera_ = engine::FindObjectOfType<Stridewell::PlayerCamera>();
    // -1 means that no module has been reached yet; CheckCurrentPoint looks at index currentPoint_
    // + 1, which makes module 0 the first candidate.
    currentPoint_ = -1;
    canonIndex_ = 0;
    _timeTurn = timeTurn;
    timeStart_ = engine::Time::time();
    maxDistance_ = 0.0f;
    process_ = 0.0f;
    // The motors and zones read boost and touch input through this from now on.
    Stridewell::IRunContext::SetCurrent(this);
    if (mode == Mode::Canon) CheckCanonData();
    // What follows needs the configuration, a camera and a track, which a cannon scene is not
    // asked for here.
    if (mode != Mode::Run) return;

    DataManager& data = RequireData("the run scene's GameplayManager");
    const util::GameConfig* config = data.gameConfig.get();
    if (!config) throw engine::DataError(util::GameConfig::kDefaultPath, "", "the DataManager holds no configuration");
    // The lowest bit picks the colour: level 6 gives index 0, level 7 gives index 1. The result is
    // never negative, so only the upper bound needs a test.
    const int parity = data.userData().CurrentLevel & 1;
    if (parity >= static_cast<int>(config->fogColors.size()))
        throw engine::DataError(util::GameConfig::kDefaultPath, "fogColors",
                                "needs two colours (even and odd levels), has " +
                                    std::to_string(config->fogColors.size()));
    Stridewell::PlayerCamera* camera = playerCamera_.Get();
    engine::Camera* view = camera ? camera->Camera.Get() : nullptr;
    if (!view)
        throw engine::DataError("scene " + gameObject()->scene()->name(), "PlayerCamera",
                                "a run scene needs a PlayerCamera with its Camera set");
    const engine::Color& colour = config->fogColors[static_cast<size_t>(parity)];
    // Background and fog share one colour, so distant track fades into the backdrop without a
    // visible edge.
    view->backgroundColor = colour;
    engine::RenderSettings::fogColor = colour;
    // Comes last because SpawnMap dereferences the DataManager and its configuration without
    // testing them; the checks above guarantee both.
    SpawnMap();
}

void GameplayManager::OnDestroy() {
    // Another manager may have woken and taken over before this one is destroyed, so each global
    // is cleared only while it still refers to this object.
    if (Stridewell::IRunContext::Current() == this) Stridewell::IRunContext::SetCurrent(nullptr);
    if (Instance == this) Instance.Reset();
}

void GameplayManager::Update() {
    if (mode == Mode::Canon) UpdateCanonMode();
    else UpdateSound();
    UpdateGameProcess();
}

void GameplayManager::UpdateSound() {
    EffectManager* fx = EffectManager::Instance.Get();
    if (!fx) return;
    // Checked ahead of the crowd because members can still be in Run while the menu is up or after
    // the run has ended.
    if (EndGame || MainMenu) {
        fx->TurnOffRunning();
        return;
    }
    // One active, grounded member moving horizontally in Run is enough, so the search stops at the
    // first. A crowd that is standing still or entirely airborne falls through to the switch-off
    // below.
    for (const Controller* p : playersList) {
        if (!IsActive(p) || p->state != State::Run) continue;
        const Stridewell::Character* motor = p->Character;
        if (!motor || !motor->IsGrounded()) continue;
        if (engine::math::SqrMagnitude(motor->HorizontalVelocity()) > 0.0f) {
            fx->TurnOnRunning();
            return;
        }
    }
    fx->TurnOffRunning();
}

// ---- registry ----------------------------------------------------------------------------------

void GameplayManager::AddPlayer(Controller* _player) {
    if (!players.Add(_player)) return;
    playersList.push_back(_player);
}

void GameplayManager::RemovePlayer(Controller* _player) {
    if (!players.Remove(_player)) return;
    // The result of find is erased without a test against end(): a successful Remove proves
    // membership, because both containers hold the same members. Changing one without the other
    // would break this.
    playersList.erase(std::find(playersList.begin(), playersList.end(), _player));
}

void GameplayManager::AddEnemy(Controller* _enemy) {
    if (!_enemy || std::find(enemiesList.begin(), enemiesList.end(), _enemy) != enemiesList.end()) return;
    enemiesList.push_back(_enemy);
    // The snapshot may already have been read this frame; marking it makes the next
    // GetClosestEnemy include the newcomer.
    foes_.MarkStale();
}

void GameplayManager::RemoveEnemy(Controller* _enemy) {
    const auto it = std::find(enemiesList.begin(), enemiesList.end(), _enemy);
    if (it != enemiesList.end()) enemiesList.erase(it);
    // Must follow the erase, or a query later in the same frame could return the removed opponent.
    // For an unregistered one it merely costs another read.
    foes_.MarkStale();
}

// ---- queries -----------------------------------------------------------------------------------

Controller* GameplayManager::GetClosestEnemy(const engine::Vec3& pos) const {
    // The first call in a frame fills the snapshot and later ones reuse it. An opponent entering
    // Attack_2 after that read is therefore not seen until the next frame, unless the snapshot is
    // marked stale.
    foes_.Refresh(enemiesList, engine::Time::frameCount());
    return foes_.Closest(pos);
}

Controller* GameplayManager::GetClosestPlayer(const engine::Vec3& pos) const {
    float best = std::numeric_limits<float>::max();
    Controller* result = nullptr;
    for (Controller* p : playersList) {
        const float d = SqrDistance(p->transform()->position(), pos);
        if (d < best) {
            best = d;
            result = p;
        }
    }
    return result;
}

std::vector<Controller*> GameplayManager::GetAllPlayerInRadius(const engine::Vec3& pos, float radius,
                                                               int totalDamage) const {
    std::vector<Controller*> result;
    const float r2 = radius * radius;
    for (Controller* p : playersList) {
        // Compares squares to avoid a root, and the boundary is outside: with radius 2, r2 is 4
        // and a member exactly 2 away is skipped.
        if (SqrDistance(p->transform()->position(), pos) >= r2) continue;
        result.push_back(p);
        // Counted only as one is added: with no limit (<= 0) the count never matches.
        if (static_cast<int>(result.size()) == totalDamage) break;
    }
    return result;
}

std::optional<float> GameplayManager::GetPosXCamera() const {
    bool any = false;
    float minX = 0.0f, maxX = 0.0f;
    for (const Controller* p : playersList) {
        if (p->state != State::Run) continue;
        const float x = p->transform()->position().x;
        // The first member in Run seeds both bounds, so the initial zeros never widen the spread.
        // Members at x = -2, 3 and 4 give 1, the middle of the extremes and not the average.
        if (!any || x < minX) minX = x;
        if (!any || x > maxX) maxX = x;
        any = true;
    }
    if (!any) return std::nullopt;
    return (minX + maxX) * 0.5f;
}

std::optional<float> GameplayManager::GetPosZCamera() const {
    std::optional<float> minZ;
    for (const Controller* p : playersList) {
        if (p->state != State::Run) continue;
        const float z = p->transform()->position().z;
        // The smallest z belongs to the rearmost runner when the track is laid towards positive z.
        if (!minZ || z < *minZ) minZ = z;
    }
    return minZ;
}

bool GameplayManager::HasPlayerInRunState() const {
    for (const Controller* p : playersList) {
        // Attack_2 counts beside Run, so members fighting at the castle keep the run alive.
        if (!IsActive(p) || (p->state != State::Run && p->state != State::Attack_2)) continue;
        // A member stranded away from the castle battle can never end it: it does not hold the run.
        const Stridewell::PlayerController* member = p->AsPlayerController();
        if (member && member->stranded()) continue;
        return true;
    }
    return false;
}

// ---- the run as the characters see it ---------------------------------------------------------

engine::Transform* GameplayManager::CastleTransform() const { return castleArea ? castleArea->CastleTransform() : nullptr; }
engine::Transform* GameplayManager::CastleDownPosition() const { return castleArea ? castleArea->DownPosition() : nullptr; }
engine::Transform* GameplayManager::CastleUpPosition() const { return castleArea ? castleArea->UpPosition() : nullptr; }
engine::GameObject* GameplayManager::CastleKing() const { return castleArea ? castleArea->King() : nullptr; }

void GameplayManager::UpdateKeys() {
    if (IRunScreens* screens = IRunScreens::Current()) screens->UpdateKeys();
}

// ---- run control -------------------------------------------------------------------------------

void GameplayManager::SetPlayerState(State state) {
    for (Controller* p : playersList)
        if (IsActive(p)) p->state = state;
}

void GameplayManager::PlayerUpgrade(int index) {
    EffectManager* fx = EffectManager::Instance.Get();
    for (Controller* p : playersList) {
        // A member without an animator still gets the effect, and inactive members are included,
        // unlike in SetPlayerState.
        if (Stridewell::CharacterAnimator* anim = p->Anim())
            anim->UpgradeAnim(index);
        if (fx) fx->SpawnUpgradeCharacterEffect(p->transform()->position());
    }
}

void GameplayManager::CheckWin() {
    // A run ends once: an enemy dying after the crowd was lost (or a second last enemy in the
    // same blast) must not win it, pay twice or clear the loss statistics.
    if (EndGame) return;
    // In a run scene an empty opponent list proves nothing until the castle battle has started;
    // cannon mode does not wait for that flag.
    if ((!CanEndGame && mode != Mode::Canon) || !enemiesList.empty()) return;
    // Fetched before anything is changed, so a missing DataManager throws with the members' states
    // and EndGame untouched.
    DataManager& data = RequireData("the end of a run");
    if (mode == Mode::Canon) {
        if (canonController) {
            if (engine::Animator* gunner = canonController->CanonCharacter()) gunner->SetTrigger("jump");
        }
    }
    if (mode == Mode::Run) {
        // Without a member left there is nobody to send up the castle; the rest still holds.
        if (!playersList.empty()) {
            // The first registered member alone is sent to the castle, which is why the loop below
            // starts at 1 and gives the others Win().
            Controller* winner = playersList.front();
            winner->state = State::GoToCastle;
            winner->gameObject()->SetLayer(engine::Layers::NameToLayer("IgnoreCollision"));
            for (size_t i = 1; i < playersList.size(); ++i)
                if (IsActive(playersList[i])) playersList[i]->Win();
        }
        if (Stridewell::PlayerCamera* camera = playerCamera_.Get()) camera->CameraOnWin();
        if (castleArea) castleArea->PlayEffectWin();
        if (AnalyticsManager* analytics = AnalyticsManager::Instance.Get()) {
            // The event carries the time and points gathered over earlier losses, so it has to be
            // sent before Refesh clears them.
            const RuntimeData& stats = data.runtimeData();
            analytics->PushEventWin(data.userData().CurrentLevel, engine::Time::time() - timeStart_, stats.timeLose,
                                    stats.point);
        }
    }
    data.runtimeData().Refesh();
    if (mode == Mode::Run && castleArea) castleArea->UpdateRemainEnemiesCount();
    // Set before the screens are told, so a CheckWin or CheckLose reached from that call returns
    // at once.
    EndGame = true;
    // With GoldIncrease at 2 the reward is 150 * 2 + 450 = 750.
    if (IRunScreens* screens = IRunScreens::Current())
        screens->OnEndgame(true, kWinRewardPerGoldLevel * data.userData().GoldIncrease + kWinRewardBase);
}

void GameplayManager::CheckLose() {
    if (EndGame) return;  // see CheckWin: every later death would lose the run again
    // The run goes on while one member still holds it. A crowd whose members are all inactive,
    // stranded or in other states loses even though the list is not empty.
    if (!playersList.empty() && HasPlayerInRunState()) return;
    for (Controller* e : enemiesList)
        if (IsActive(e)) e->Win();
    DataManager& data = RequireData("the end of a run");
    if (mode == Mode::Run) {
        if (castleArea) castleArea->UpdateRemainEnemiesCount();
        RuntimeData& stats = data.runtimeData();
        // Keeps the index within 0 to 7: a loss before the first module (-1) marks entry 0, and
        // point 9 would mark entry 7.
        stats.point[static_cast<size_t>(std::clamp(currentPoint_, 0, 7))] = 1;
        // Added and not assigned, so the time of successive losses builds up until a win reports
        // and clears it.
        stats.timeLose += engine::Time::time() - timeStart_;
    }
    EndGame = true;
    if (IRunScreens* screens = IRunScreens::Current()) screens->OnEndgame(false, kLoseReward);
}

}  // namespace rookmarch::managers

ENGINE_REGISTER_ENUM(rookmarch::managers::Mode, {{"Run", 0}, {"Canon", 1}});

ENGINE_REGISTER_COMPONENT(rookmarch::managers::GameplayManager, "rookmarch.managers.GameplayManager",
                          engine::Behaviour) {
    using M = rookmarch::managers::GameplayManager;
    // Just the scene data is registered as fields; the castle, the cannon and the fighter lists
    // are filled at run time through the Register and Add calls.
    t.Field("mode", &M::mode);
    t.Field("timeTurn", &M::timeTurn, engine::FieldRange::AtLeast(0));
    t.Field("enemiesPos", &M::enemiesPos);
    t.Field("enemiesCanonMode", &M::enemiesCanonMode);
    t.Method("CheckWin", &M::CheckWin);
    t.Method("CheckLose", &M::CheckLose);
}

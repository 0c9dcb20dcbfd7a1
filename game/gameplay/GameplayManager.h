#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "game/characters/IRunContext.h"
#include "game/characters/PlayerCamera.h"
#include "game/characters/PlayerInput.h"
#include "game/characters/State.h"
#include "game/gameplay/ClaimTable.h"
#include "game/gameplay/FoeSnapshot.h"
#include "game/gameplay/Mode.h"

#include <optional>
#include <vector>

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

namespace Stridewell {
class Controller;
}  // namespace Stridewell

namespace rookmarch::controller {
class TileMap;
}

namespace rookmarch::managers {

class ICastleArea;
class ICanonController;

// Owns one run of a level: the registry of crowd members and opponents with their queries, the
// per-frame loop (running sound or cannon waves, then track progress), the win and loss decisions
// with their bookkeeping, and, in a run scene, the track itself. One per gameplay scene.
class GameplayManager : public engine::Behaviour, public Stridewell::IRunContext {
public:
    // Run phases: menu (MainMenu), running (neither), ended (EndGame).
    static bool MainMenu;
    static bool EndGame;
    // The manager of the current scene; every manager that wakes takes the place.
    static engine::Ref<GameplayManager> Instance;

    // Scene data.
    Mode mode = Mode::Run;
    float timeTurn = 3.0f;                             // seconds between two cannon-mode waves
    std::vector<engine::Ref<engine::Transform>> enemiesPos;  // cannon-mode wave anchors (three lanes each)
    std::vector<int> enemiesCanonMode{3, 6, 9, 9, 3, 6};     // cannon-mode wave sizes, in order

    // The castle of a run scene and the cannon of a bonus scene; each registers itself.
    ICastleArea* castleArea = nullptr;
    ICanonController* canonController = nullptr;

    // The registry. players and playersList always hold the same members.
    ClaimTable players;
    std::vector<Stridewell::Controller*> playersList;
    std::vector<Stridewell::Controller*> enemiesList;

    bool CanEndGame = false;  // the castle battle has started; set by the castle
    bool isBoosting = false;  // the crowd is on a boost stretch

    Stridewell::PlayerInput* _playerInput() const { return playerInput_.Get(); }
    Stridewell::PlayerCamera* _playerCamera() const { return playerCamera_.Get(); }

    // Registry; registering twice or removing an unregistered fighter changes nothing.
    void AddPlayer(Stridewell::Controller* _player) override;
    void RemovePlayer(Stridewell::Controller* _player) override;
    void AddEnemy(Stridewell::Controller* _enemy);
    void RemoveEnemy(Stridewell::Controller* _enemy);

    // Queries; distances are full 3D squared distances, ties keep the earlier fighter.
    Stridewell::Controller* GetClosestEnemy(const engine::Vec3& pos) const override;  // opponents in Attack_2 only
    Stridewell::Controller* GetClosestPlayer(const engine::Vec3& pos) const;  // any registered member
    // Members closer than `radius` in list order, at most `totalDamage` of them (all for <= 0).
    std::vector<Stridewell::Controller*> GetAllPlayerInRadius(const engine::Vec3& pos, float radius,
                                                              int totalDamage) const;
    // Over members in Run: the middle of their x spread, and their smallest z; none without one.
    std::optional<float> GetPosXCamera() const override;
    std::optional<float> GetPosZCamera() const override;

    // Run control.
    void CheckWin();
    void CheckLose() override;
    void SetPlayerState(Stridewell::State state);  // the field only, active members only
    void PlayerUpgrade(int index);
    void CheckCurrentPoint(float zCharacter) override;

    // Castle and cannon registration. Unregistering something that is not registered does nothing.
    void RegisterCastleArea(ICastleArea* area) { castleArea = area; }
    void UnregisterCastleArea(ICastleArea* area) { if (castleArea == area) castleArea = nullptr; }
    void RegisterCanon(ICanonController* canon) { canonController = canon; }
    void UnregisterCanon(ICanonController* canon) { if (canonController == canon) canonController = nullptr; }

    // Track, for the screens, tools and tests.
    const std::vector<controller::TileMap*>& modules() const { return modules_; }
    const std::vector<engine::Ref<engine::Transform>>& keyPositions() const { return keyPositions_; }
    int currentPoint() const { return currentPoint_; }
    float maxDistance() const { return maxDistance_; }
    float timeStart() const { return timeStart_; }
    // The progress bar's fill as last shown (0 before the first measured frame).
    float process() const { return process_; }
    int canonIndex() const { return canonIndex_; }
    // The largest wave a bonus scene may ask for.
    static constexpr int kMaxCanonWave = 1000;

    // IRunContext: the run as the characters see it.
    bool IsMainMenu() const override { return MainMenu; }
    bool IsBoostingRun() const override { return isBoosting; }
    void SetBoostingRun(bool boosting) override { isBoosting = boosting; }
    Stridewell::PlayerInput* RunPlayerInput() const override { return _playerInput(); }
    Stridewell::PlayerCamera* RunPlayerCamera() const override { return _playerCamera(); }
    engine::Transform* CastleTransform() const override;
    engine::Transform* CastleDownPosition() const override;
    engine::Transform* CastleUpPosition() const override;
    engine::GameObject* CastleKing() const override;
    void UpdateKeys() override;

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    bool HasPlayerInRunState() const;
    void UpdateSound();
    void UpdateCanonMode();
    // A bonus scene's waves and anchors, checked when it wakes so a bad table stops the start.
    void CheckCanonData() const;
    void UpdateGameProcess();
    void SpawnMap();
    void SpawnKeys();

    engine::Ref<Stridewell::PlayerInput> playerInput_;
    engine::Ref<Stridewell::PlayerCamera> playerCamera_;
    float _timeTurn = 3.0f;
    int canonIndex_ = 0;
    float maxDistance_ = 0.0f;
    std::vector<controller::TileMap*> modules_;
    int currentPoint_ = -1;
    float timeStart_ = 0.0f;
    std::vector<engine::Ref<engine::Transform>> keyPositions_;
    float process_ = 0.0f;
    mutable FoeSnapshot foes_;  // GetClosestEnemy's opponents, read once a frame
};

}  // namespace rookmarch::managers

#pragma once

#include <string>

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

namespace rookmarch::managers {

// The castle of a run scene as the gameplay manager, the crowd and the camera see it. The castle
// module's castle behaviour implements it and registers with GameplayManager::RegisterCastleArea
// when it wakes (and unregisters when it goes).
class ICastleArea {
public:
    virtual ~ICastleArea() = default;

    // The castle area's own transform: where the camera's castle approach goes.
    virtual engine::Transform* CastleTransform() const = 0;
    // Foot of the castle: the progress bar measures to it; the winner walks to it.
    virtual engine::Transform* DownPosition() const = 0;
    // Top of the castle, where the winner is placed.
    virtual engine::Transform* UpPosition() const = 0;
    // The king, inactive until the winner stands on top.
    virtual engine::GameObject* King() const = 0;
    // Win sounds and effects of a won run.
    virtual void PlayEffectWin() = 0;
    // Stores how many castle enemies are still alive, for the next attempt at this level.
    virtual void UpdateRemainEnemiesCount() = 0;
    // Called on the castle template before the track is laid: throws engine::DataError naming
    // `file` and the field when the castle lacks what the current level's finale needs (its
    // garrison spots, the boss template and its missile), so a bad castle builds nothing.
    virtual void CheckData(const std::string& file) const = 0;
};

}  // namespace rookmarch::managers

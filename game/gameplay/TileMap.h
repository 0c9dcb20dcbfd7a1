#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

#include <vector>

namespace engine {
class CharacterController;
class Transform;
}  // namespace engine

namespace rookmarch::controller {

// The root of every track module. The module covers z - length .. z + length around its
// position; the gameplay manager lays modules end to end from it. Its characters' capsules stay
// off until the module's first frame, so recruits placed in the template drop into a finished track.
class TileMap : public engine::Behaviour {
public:
    engine::Color color_test{0.0f, 0.0f, 0.0f, 1.0f};  // editor marker; not read at run time
    float length = 16.5f;                             // half the module's extent along z
    engine::Ref<engine::Transform> keyPosition;       // where a key may lie, or none

    // World z where the module starts.
    float GetMinZ() const;
    const std::vector<engine::CharacterController*>& characters() const { return characters_; }

    void Awake() override;
    void Start() override;

private:
    std::vector<engine::CharacterController*> characters_;
};

}  // namespace rookmarch::controller

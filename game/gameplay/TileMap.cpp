/*
 * Gives a track module its starting edge and switches on its characters' capsules in two steps:
 * Awake collects them from the module's hierarchy, then Start enables each one collected.
 */
#include "game/gameplay/TileMap.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/physics/CharacterController.h"

namespace rookmarch::controller {

// A module at z = 20 with length 16.5 starts at 3.5.
float TileMap::GetMinZ() const { return transform()->position().z - length; }

void TileMap::Awake() {
    characters_.clear();
    gameObject()->GetComponentsInChildren<engine::CharacterController>(characters_);
}

void TileMap::Start() {
    for (engine::CharacterController* c : characters_) c->SetEnabled(true);
}

}  // namespace rookmarch::controller

ENGINE_REGISTER_COMPONENT(rookmarch::controller::TileMap, "rookmarch.controller.TileMap", engine::Behaviour) {
    using T = rookmarch::controller::TileMap;
    t.Field("color_test", &T::color_test);
    t.Field("length", &T::length);
    t.Field("keyPosition", &T::keyPosition);
}

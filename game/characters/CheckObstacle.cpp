/*
 * Looks once, in Start, for a controller on the direct parent and keeps its crowd-member pointer,
 * which is null without a parent or controller and for opponents.
 */
#include "game/characters/CheckObstacle.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "game/characters/Controller.h"

void CheckObstacle::Start() {
    const engine::Transform* parent = transform()->parent();
    const Stridewell::Controller* c = parent ? parent->gameObject()->GetComponent<Stridewell::Controller>() : nullptr;
    playerController = c ? c->AsPlayerController() : nullptr;
}

ENGINE_REGISTER_COMPONENT(CheckObstacle, "CheckObstacle", engine::Behaviour) {}

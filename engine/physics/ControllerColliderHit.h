#pragma once

#include "engine/core/Math.h"

namespace engine {

class CharacterController;
class Collider;
class GameObject;
class Transform;

// One solid collider a CharacterController bumped during a Move (sent once per collider per Move).
struct ControllerColliderHit {
    CharacterController* controller = nullptr;
    Collider* collider = nullptr;
    GameObject* gameObject = nullptr;  // the collider's object
    Transform* transform = nullptr;    // the collider's transform
    Vec3 point{0.0f};                  // contact point, world space
    Vec3 normal{0.0f};                 // surface normal at the contact, pointing at the capsule
    Vec3 moveDirection{0.0f};          // direction of the sweep that made the contact
    float moveLength = 0.0f;           // length of that sweep's requested motion
};

}  // namespace engine

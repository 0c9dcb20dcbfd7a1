#pragma once

namespace engine {
class Animator;
class Transform;
}

namespace rookmarch::managers {

// The cannon of a bonus scene as the gameplay manager and the walkers see it. The cannon
// implements it and registers with GameplayManager::RegisterCanon on its first frame.
class ICanonController {
public:
    virtual ~ICanonController() = default;
    // The gunner's animator; a won bonus level sets its trigger "jump".
    virtual engine::Animator* CanonCharacter() const = 0;
    // The cannon's end point: a walker whose z reaches this point's z dies there.
    virtual engine::Transform* EndPoint() const = 0;
};

}  // namespace rookmarch::managers

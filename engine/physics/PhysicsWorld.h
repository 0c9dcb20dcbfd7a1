#pragma once

#include "engine/core/EngineSystem.h"
#include "engine/core/Math.h"
#include "engine/physics/CollisionFlags.h"
#include "engine/physics/PhysicsSettings.h"
#include "engine/physics/RaycastHit.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

class CharacterController;
class Collider;
class Rigidbody;
struct PhysicsBody;
class PhysicsWorldImpl;

// The physics system: owns the Bullet world, steps it in the engine's PhysicsStep, syncs static and
// kinematic colliders from their transforms before each step, writes rigid bodies back after it, then
// sends trigger enter and exit. Everything iterates in the order colliders entered the world.
//
// Triggers: an overlap between a trigger and a solid collider or capsule starts when their shapes first
// intersect after a step, and ends when they no longer do. A capsule or rigid body that passes right
// through a trigger within one step (outside it at both ends, fast or thin) gets the enter and the exit
// in that step; a moved transform is a teleport and passes through nothing. Both objects are told (the
// trigger's object gets the other collider, the other's object gets the trigger). Colliders on the same body (same
// object, or under the same Rigidbody / CharacterController) never trigger each other. A collider that
// leaves the world (disabled, deactivated, destroyed) ends its overlaps silently: no exit is sent to
// either side, and it gets a fresh enter if it comes back inside. A disabled collider's body is kept
// aside (parked) and re-enters as a fresh one would, without allocating: pooled objects come back free.
class PhysicsWorld final : public EngineSystem {
public:
    explicit PhysicsWorld(const PhysicsSettings& settings = {});
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // Creates the process's physics world and adds it to the engine, replacing one installed before.
    static PhysicsWorld& Install(const PhysicsSettings& settings = {});
    // The installed world (installed with defaults if none), re-added to the engine if a shutdown removed it.
    static PhysicsWorld& Get();
    // The installed world or null; never creates one.
    static PhysicsWorld* Installed();

    const char* SystemName() const override { return "physics"; }
    void PhysicsStep(float dt) override;
    void OnSceneUnloading(Scene& scene) override;

    // One step: sync transforms, simulate rigid bodies, write them back, send trigger events.
    void Step(float dt);
    // Pushes moved transforms of static and kinematic colliders to the world.
    void SyncTransforms();

    const PhysicsSettings& settings() const { return settings_; }
    int colliderCount() const;   // colliders and capsules in the world
    int rigidbodyCount() const;  // simulated bodies
    int triggerOverlapCount() const;

    // Queries (Physics forwards here).
    bool Raycast(const Vec3& origin, const Vec3& dir, RaycastHit& hit, float maxDistance, uint32_t layerMask,
                 bool hitTriggers);
    bool SphereCast(const Vec3& origin, float radius, const Vec3& dir, RaycastHit& hit, float maxDistance,
                    uint32_t layerMask, bool hitTriggers);
    int OverlapSphere(const Vec3& center, float radius, std::vector<Collider*>& out, uint32_t layerMask,
                      bool hitTriggers);

    // The collision matrix (bit b of row a set: layers a and b collide).
    bool LayersCollide(int a, int b) const;
    void SetLayersCollide(int a, int b, bool collide);
    void ResetLayerMatrix();

private:
    friend class Collider;
    friend class CharacterController;
    friend class Rigidbody;
    void Add(Collider* c);
    void Remove(Collider* c);
    // Frees the body a disabled collider keeps for its return (it is being destroyed).
    void Forget(Collider* c);
    void Add(Rigidbody* rb);
    void Remove(Rigidbody* rb);
    CollisionFlags Move(CharacterController& cc, const Vec3& motion);
    void CommitMove(CharacterController& cc, PhysicsBody& self, const Vec3& start, const Vec3& pos, bool grounded,
                    CollisionFlags flags);
    void DispatchHits(CharacterController& cc);
    void UpdateTriggers();
    void SweepFastBodies();
    PhysicsSettings settings_;
    std::unique_ptr<PhysicsWorldImpl> impl_;
    std::vector<Rigidbody*> rebind_;  // bodies to rebuild after a sync pass
};

}  // namespace engine

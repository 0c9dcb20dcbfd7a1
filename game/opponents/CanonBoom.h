#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "game/characters/IExplodable.h"

#include <cstdint>
#include <string>
#include <vector>

namespace engine {
class Collider;
class MeshRenderer;
class Rigidbody;
}  // namespace engine

namespace rookmarch::controller {

// The cannon ball. Launched by the cannon, it blows up when its fuse runs out or when a fighter
// walks into it, killing every fighter within `radius` with one sphere query. Exploded balls go
// back to the type-keyed pool, oldest first out, so a steady barrage creates no new balls.
class CanonBoom : public engine::Behaviour, public Stridewell::IExplodable {
public:
    bool auto_ = true;       // "auto": the fuse is armed; without it only a contact sets the ball off
    float timeBoom = 3.0f;   // fuse, seconds from launch
    float force = 100.0f;    // launch impulse (mass x velocity change) along the muzzle
    float radius = 20.0f;    // blast radius, world units
    std::vector<std::string> layers;  // layer names the blast looks at; empty: every layer

    // Paint left behind: a scorch where the ball bursts, a splash where each fighter falls.
    engine::Color scorchColor{0.13f, 0.11f, 0.1f, 0.85f};
    int scorchDrops = 3;
    float scorchScale = 1.0f;
    engine::Color bloodColor{0.55f, 0.06f, 0.06f, 0.9f};
    int bloodDrops = 2;
    float bloodScale = 0.6f;

    // Looked up on waking.
    engine::Rigidbody* rig = nullptr;
    engine::MeshRenderer* meshRenderer = nullptr;
    // True while the ball is not in flight: from waking until launch, and again once it exploded.
    bool boom = true;

    float fuseLeft() const { return _time; }
    uint32_t layerMask() const { return mask_; }

    // Launch along `direction` (the muzzle's forward axis), on top of any velocity the body has.
    void Fire(const engine::Vec3& direction);
    // The blast. Only a ball in flight explodes, so two fighters bumping it in one step, or a
    // ball already back in the pool, cannot put it into the pool twice.
    void Explosion() override;

    // The mask the blast uses for a list of layer names; an unknown name throws engine::DataError
    // naming `file` and `place`.
    static uint32_t MaskOf(const std::vector<std::string>& names, const std::string& file, const std::string& place);

    void Awake() override;
    void Update() override;

private:
    float _time = 0.0f;
    uint32_t mask_ = 0xFFFFFFFFu;
    std::vector<engine::Collider*> hits_;  // the blast query's answer, reused
    std::vector<engine::Vec3> fallen_;     // where this blast's victims stood, reused
};

}  // namespace rookmarch::controller

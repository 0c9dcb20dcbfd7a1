#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

#include <functional>
#include <vector>

namespace engine {
class AudioSource;
class ParticleSystem;
}  // namespace engine

namespace rookmarch::util {
struct TemplateRef;
}

// One missile of the magic boss: drops onto a point from above and to the side, explodes there,
// reports the impact through its completion action and goes back to the type-keyed pool. Its
// sphere collider (a trigger on "IgnoreCollision") is the blast; the caller decides what the
// impact does.
class MissileFire : public engine::Behaviour {
public:
    static constexpr float kFlightSeconds = 0.5f;
    static constexpr float kLifeSeconds = 2.0f;  // from launch until it is back in the pool
    static constexpr float kLaunchSide = 5.0f;   // launched this far along +x of the target
    static constexpr float kLaunchHeight = 15.0f;

    engine::Ref<engine::ParticleSystem> missileFx;      // in flight; played at launch, stopped at impact
    engine::Ref<engine::ParticleSystem> explositionFx;  // shown from impact until recycled
    std::vector<engine::Ref<engine::AudioSource>> audios;

    // The caller has taken the missile from the pool (or made it) and activated it. `complete`
    // may be empty; it runs once, at impact.
    void Fire(const engine::Vec3& target, std::function<void()> complete);

    // Radius of the blast (the sphere collider, scaled): the size of the explosion.
    float BlastRadius() const;

    // A missile template must load and carry this behaviour and its blast collider; throws
    // engine::DataError naming the file otherwise.
    static void CheckTemplate(const rookmarch::util::TemplateRef& missile);

private:
    engine::Coroutine fireloop(engine::Vec3 target, std::function<void()> complete);
};

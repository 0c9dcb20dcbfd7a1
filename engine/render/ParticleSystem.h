#pragma once

#include "engine/core/Math.h"
#include "engine/core/Prefetch.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"

#include <cstdint>
#include <vector>

namespace engine {

// A burst of particles at a time into each cycle of the system.
struct ParticleBurst {
    float time = 0.0f;
    int count = 10;
};

// Camera-facing quads emitted from the object's position. Simulated in the animate phase,
// drawn in the render phase; the effects helper builds its templates from these fields.
class ParticleSystem : public Renderer {
public:
    struct Particle {
        Vec3 position{0.0f};
        Vec3 velocity{0.0f};
        float age = 0.0f;
        float lifetime = 1.0f;
        float size = 1.0f;
    };

private:
    // What the frame's simulation and drawing read of each system comes first and together (a
    // crowd has a thousand puffs in flight, each system one more object to reach): the particles
    // and the cycle's state here, then the settings they read, the looks last.
    std::vector<Particle> particles_;
    float time_ = 0.0f;
    float emitAccumulator_ = 0.0f;
    bool playing_ = false;
    bool emitting_ = false;
    uint32_t burstsLeft_ = 0;  // entries of burstDone_ still false: none, and no burst is looked at
    std::vector<bool> burstDone_;

public:
    // Main
    bool looping = false;
    float duration = 1.0f;          // seconds per cycle
    float gravityModifier = 0.0f;   // 1 = 9.81 downwards
    // Emission
    float rateOverTime = 10.0f;     // particles per second while emitting
    std::vector<ParticleBurst> bursts;
    // Over lifetime
    Color colorOverLifetimeEnd = Color::White(); // multiplied in from birth (white) to death
    float sizeOverLifetimeEnd = 1.0f;            // size multiplier at death (1 at birth)
    Color startColor = Color::White();
    // Main, read at birth only
    bool playOnAwake = true;        // plays whenever the object becomes active
    float startLifetime = 1.0f;     // seconds; each particle's life is random in [startLifetime * (1 - lifetimeRandom), startLifetime]
    float lifetimeRandom = 0.0f;
    float startSpeed = 5.0f;        // world units per second; random in [startSpeed * (1 - speedRandom), startSpeed]
    float speedRandom = 0.0f;
    float startSize = 0.5f;
    float sizeRandom = 0.0f;
    int maxParticles = 200;
    int seed = 0;                   // 0 picks one per system
    // Shape: a cone around the object's +Y; 180 degrees sprays in every direction.
    float shapeAngle = 25.0f;
    float shapeRadius = 0.0f;       // spawn points inside a sphere of this radius

    // Starts a cycle, here and in the systems on children. Does nothing while already playing.
    void Play() { Play(true); }
    void Play(bool withChildren);
    // Stops emitting, here and on children; the particles in flight live out their lives.
    void Stop() { Stop(true); }
    void Stop(bool withChildren);
    // Stops and removes every particle at once, here and on children.
    void Clear() { Clear(true); }
    void Clear(bool withChildren);
    bool isPlaying() const { return playing_; }
    bool isEmitting() const { return emitting_; }
    int particleCount() const { return static_cast<int>(particles_.size()); }
    // Advances the system; the render system calls it once per frame.
    void Simulate(float dt);
    // Adds n particles now.
    void Emit(int count);

    // Adds the particles as camera-facing sprites (they turn to the queue's billboard rotation).
    void Collect(RenderQueue& queue) override;

    ParticleSystem() { walkedEachFrame_ = false; } // collected from Live(), not Renderer::Active()
    void OnEnable() override;
    void OnDisable() override;
    ~ParticleSystem() override;

    // Enabled systems on active objects, in enable order. A system disabled while the list is
    // walked leaves a null: walk by index and skip them.
    static const std::vector<ParticleSystem*>& All();
    // The enabled systems that are playing or still have particles in flight, in the order they
    // woke: the ones the render system simulates and draws. Same walking rules as All().
    static const std::vector<ParticleSystem*>& Live();

    const std::vector<Particle>& particles() const { return particles_; }

    // Ahead of a system's turn in the frame's walks: first its object (what Simulate and Collect
    // read of it comes first in it), a few turns later its particles, read from the object then
    // in cache.
    void PrefetchSystem() const {
        Prefetch(&particles_);
        Prefetch(reinterpret_cast<const char*>(&particles_) + 64);
    }
    void PrefetchParticles() const {
        if (!particles_.empty()) {
            Prefetch(particles_.data());
            Prefetch(reinterpret_cast<const char*>(particles_.data()) + 64);
            Prefetch(reinterpret_cast<const char*>(particles_.data() + particles_.size()) - 1);
        }
    }
    // Simulates or collects every system of a list (Live(), walked by index, blanks skipped),
    // asking for each one's memory a few turns ahead.
    template <typename Fn>
    static void WalkAhead(const std::vector<ParticleSystem*>& list, Fn&& fn) {
        constexpr size_t kAhead = 8;
        for (size_t i = 0; i < list.size(); ++i) {
            if (i + 2 * kAhead < list.size() && list[i + 2 * kAhead] != nullptr) list[i + 2 * kAhead]->PrefetchSystem();
            if (i + kAhead < list.size() && list[i + kAhead] != nullptr) list[i + kAhead]->PrefetchParticles();
            if (ParticleSystem* p = list[i]) fn(p);
        }
    }

private:
    float Random01();
    void Spawn();
    void Unregister();
    void Wake();
    static BlankingList<ParticleSystem>& Systems();
    static BlankingList<ParticleSystem>& LiveSystems();

    uint32_t rng_ = 0;
    int systemIndex_ = -1;  // place in All(), -1 when out
    int liveIndex_ = -1;    // place in Live(), -1 when out
};

} // namespace engine

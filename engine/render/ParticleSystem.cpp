/*
 * Simulates particles on the CPU and queues them as camera-facing sprites. Play or Emit seeds the
 * generator and puts an enabled system on the live list; Simulate then ages particles, fires
 * bursts and the steady rate through Emit and Spawn, and takes the system off the list once it has
 * stopped and emptied. Collect turns the surviving particles into sprites. Play, Stop and Clear
 * can act on a whole object tree through ForTree.
 */
#include "engine/render/ParticleSystem.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"
#include "engine/render/Primitives.h"
#include "engine/render/RenderAssets.h"

#include <algorithm>

namespace engine {

ENGINE_REGISTER_STRUCT(ParticleBurst, "engine.ParticleBurst") {
    t.Field("time", &ParticleBurst::time);
    t.Field("count", &ParticleBurst::count);
}

ENGINE_REGISTER_COMPONENT(ParticleSystem, "engine.ParticleSystem", Renderer) {
    t.Field("duration", &ParticleSystem::duration);
    t.Field("looping", &ParticleSystem::looping);
    t.Field("playOnAwake", &ParticleSystem::playOnAwake);
    t.Field("startLifetime", &ParticleSystem::startLifetime);
    t.Field("lifetimeRandom", &ParticleSystem::lifetimeRandom);
    t.Field("startSpeed", &ParticleSystem::startSpeed);
    t.Field("speedRandom", &ParticleSystem::speedRandom);
    t.Field("startSize", &ParticleSystem::startSize);
    t.Field("sizeRandom", &ParticleSystem::sizeRandom);
    t.Field("startColor", &ParticleSystem::startColor);
    t.Field("gravityModifier", &ParticleSystem::gravityModifier);
    t.Field("maxParticles", &ParticleSystem::maxParticles);
    t.Field("seed", &ParticleSystem::seed);
    t.Field("rateOverTime", &ParticleSystem::rateOverTime);
    t.Field("bursts", &ParticleSystem::bursts);
    t.Field("shapeAngle", &ParticleSystem::shapeAngle);
    t.Field("shapeRadius", &ParticleSystem::shapeRadius);
    t.Field("colorOverLifetimeEnd", &ParticleSystem::colorOverLifetimeEnd);
    t.Field("sizeOverLifetimeEnd", &ParticleSystem::sizeOverLifetimeEnd);
    // The casts pick the overloads without arguments, as each name also has one taking
    // withChildren.
    t.Method("Play", static_cast<void (ParticleSystem::*)()>(&ParticleSystem::Play));
    t.Method("Stop", static_cast<void (ParticleSystem::*)()>(&ParticleSystem::Stop));
    t.Method("Clear", static_cast<void (ParticleSystem::*)()>(&ParticleSystem::Clear));
}

namespace {

uint32_t g_nextSeed = 0x9e3779b9u;

// Built on first use and shared by the systems that have no material of their own, so they all
// draw with the same one.
const Material& DefaultParticleMaterial() {
    static MaterialPtr m = [] {
        RenderAssets& a = RenderAssets::Instance();
        auto mat = std::make_shared<Material>("Particle", a.GetShader("particle"));
        mat->SetBlend(BlendMode::Alpha);
        mat->SetMainTexture(a.GetTexture("textures/particle_soft.json"));
        return mat;
    }();
    return *m;
}

const Mesh& QuadMesh() {
    static MeshPtr m = Primitives::Quad(1.0f, 1.0f);
    return *m;
}

// The systems on the object and its children, inactive ones too, depth first (as
// GetComponentsInChildren lists them). Its lists are kept from call to call: a boost starts and
// stops a thousand members' trails at once, and none of that may allocate.
template <typename Fn>
void ForTree(ParticleSystem* self, bool withChildren, Fn&& fn) {
    if (!withChildren) {
        fn(self);
        return;
    }
    struct Lists {
        std::vector<const Transform*> stack;
        std::vector<ParticleSystem*> found;
    };
    static Lists kept;
    Lists lists;
    std::swap(lists, kept); // a call from inside fn finds empty lists of its own
    lists.stack.clear();
    lists.found.clear();
    lists.stack.push_back(self->transform());
    while (!lists.stack.empty()) {
        const Transform* t = lists.stack.back();
        lists.stack.pop_back();
        t->gameObject()->GetComponents<ParticleSystem>(lists.found);
        const std::vector<Transform*>& kids = t->children();
        // Pushed in reverse so the first child is popped first: for children A and B, A's whole
        // subtree is visited before B.
        for (auto k = kids.rbegin(); k != kids.rend(); ++k) lists.stack.push_back(*k);
    }
    // The walk is complete before fn runs, so what fn does cannot disturb the traversal.
    for (ParticleSystem* p : lists.found) {
        fn(p);
    }
    std::swap(lists, kept);
}

} // namespace

// Enabled systems. As with renderers, a disable only blanks its slot (a crowd's trails come and go
// with its members).
BlankingList<ParticleSystem>& ParticleSystem::Systems() {
    // The list is given the member that holds a system's place in it. The live list uses a
    // separate one, since a system can be in both at once.
    static BlankingList<ParticleSystem> systems(&ParticleSystem::systemIndex_);
    return systems;
}

const std::vector<ParticleSystem*>& ParticleSystem::All() {
    return Systems().Read();
}

// The enabled systems with something to do: playing, or particles still in flight. A crowd's
// trails are idle most of the run; the frame's simulation walks only these.
BlankingList<ParticleSystem>& ParticleSystem::LiveSystems() {
    static BlankingList<ParticleSystem> live(&ParticleSystem::liveIndex_);
    return live;
}

const std::vector<ParticleSystem*>& ParticleSystem::Live() {
    return LiveSystems().Read();
}

// A system that is not registered stays off the live list, even when played; OnEnable wakes it
// later.
void ParticleSystem::Wake() {
    if (systemIndex_ >= 0) {
        LiveSystems().Add(this);
    }
}

void ParticleSystem::Unregister() {
    Systems().Remove(this);
    LiveSystems().Remove(this);
}

float ParticleSystem::Random01() {
    // xorshift32: each system owns its sequence, so effects never disturb the game's random numbers.
    rng_ ^= rng_ << 13;
    rng_ ^= rng_ >> 17;
    rng_ ^= rng_ << 5;
    // Keeps the top 24 bits, which a float holds exactly, so the result is at least 0 and stays
    // below 1: the largest is 16777215 / 16777216.
    return static_cast<float>(rng_ >> 8) / static_cast<float>(1u << 24);
}

// Playing a system that already plays changes nothing; to restart it, stop it first. Particles
// left from an earlier run stay in flight.
void ParticleSystem::Play(bool withChildren) {
    ForTree(this, withChildren, [](ParticleSystem* p) {
        if (p->playing_) {
            return;
        }
        // Zero means not yet seeded. A replay therefore continues the random sequence instead of
        // repeating it from the seed.
        if (p->rng_ == 0) {
            p->rng_ = p->seed != 0 ? static_cast<uint32_t>(p->seed) : (g_nextSeed += 0x6d2b79f5u);
            // Xorshift never leaves zero, so that state would return 0 for ever.
            if (p->rng_ == 0) {
                p->rng_ = 1;
            }
        }
        p->playing_ = true;
        p->emitting_ = true;
        p->time_ = 0.0f;
        p->emitAccumulator_ = 0.0f;
        p->burstDone_.assign(p->bursts.size(), false);
        p->burstsLeft_ = static_cast<uint32_t>(p->bursts.size());
        p->Wake();
    });
}

// Ends emission only. Particles in flight live out their time, and Simulate drops the system from
// the live list after the last one.
void ParticleSystem::Stop(bool withChildren) {
    ForTree(this, withChildren, [](ParticleSystem* p) {
        p->playing_ = false;
        p->emitting_ = false;
    });
}

void ParticleSystem::Clear(bool withChildren) {
    ForTree(this, withChildren, [](ParticleSystem* p) {
        p->playing_ = false;
        p->emitting_ = false;
        p->particles_.clear();
        LiveSystems().Remove(p);
    });
}

// Starts one particle from the object's current position and rotation. Simulate never reads the
// transform again, so particles do not follow an object that moves on. At the cap the request is
// dropped, and a negative maxParticles counts as zero.
void ParticleSystem::Spawn() {
    if (static_cast<int>(particles_.size()) >= std::max(maxParticles, 0)) {
        return;
    }
    Particle p;
    // Direction inside a cone around +Y.
    const float angle = glm::radians(std::clamp(shapeAngle, 0.0f, 180.0f));
    const float cosMin = std::cos(angle);
    // An even spread in z covers the spherical cap evenly, without crowding its centre. Angle 0
    // gives z = 1, straight up; 90 gives the upper half; 180 gives the whole sphere.
    const float z = cosMin + (1.0f - cosMin) * Random01();
    const float phi = Random01() * 2.0f * math::kPi;
    // Rounding could push 1 - z * z just below zero, and the root would then be NaN.
    const float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
    const Vec3 local(r * std::cos(phi), z, r * std::sin(phi));
    Vec3 offset(0.0f);
    if (shapeRadius > 0.0f) {
        // Picks a point in a cube reaching shapeRadius each way along the axes, not in a ball.
        offset = Vec3(Random01() * 2 - 1, Random01() * 2 - 1, Random01() * 2 - 1) * shapeRadius;
    }
    const Transform* t = transform();
    p.position = t->position() + t->rotation() * offset;
    // Randomness only takes away: speed 10 with speedRandom 0.5 gives values above 5 and up to 10.
    // Lifetime and size work the same way.
    const float speed = startSpeed * (1.0f - speedRandom * Random01());
    p.velocity = t->rotation() * local * speed;
    // The floor keeps lifetime positive, as Collect divides by it.
    p.lifetime = std::max(1e-3f, startLifetime * (1.0f - lifetimeRandom * Random01()));
    p.size = startSize * (1.0f - sizeRandom * Random01());
    particles_.push_back(p);
}

// Works without Play, hence the seeding here. Such particles age and die as usual while the system
// itself is not playing.
void ParticleSystem::Emit(int count) {
    if (rng_ == 0) {
        rng_ = seed != 0 ? static_cast<uint32_t>(seed) : (g_nextSeed += 0x6d2b79f5u);
    }
    // Reserves the full cap once, so spawning does not reallocate in the middle of an effect.
    if (particles_.capacity() < static_cast<size_t>(std::max(maxParticles, 0))) {
        particles_.reserve(static_cast<size_t>(std::max(maxParticles, 0)));
    }
    for (int i = 0; i < count; ++i) {
        Spawn();
    }
    if (!particles_.empty()) {
        Wake();
    }
}

void ParticleSystem::Simulate(float dt) {
    if (dt <= 0.0f) {
        return;
    }
    // Age and move what is in flight; the dead are swapped out (order does not matter for drawing).
    const float gravity = -9.81f * gravityModifier;
    for (size_t i = 0; i < particles_.size();) {
        Particle& p = particles_[i];
        p.age += dt;
        if (p.age >= p.lifetime) {
            // The index stays put, because the last particle has just moved into this slot and
            // still needs its own ageing this step.
            p = particles_.back();
            particles_.pop_back();
            continue;
        }
        // Velocity changes before position, so each move already uses this step's gravity.
        p.velocity.y += gravity * dt;
        p.position += p.velocity * dt;
        ++i;
    }
    if (!emitting_) {
        if (playing_ && particles_.empty() && !looping) {
            playing_ = false;
        }
        if (!playing_ && particles_.empty()) {
            LiveSystems().Remove(this); // nothing left to do until played or emitted again
        }
        return;
    }
    if (burstDone_.size() != bursts.size()) {
        burstDone_.resize(bursts.size(), false); // bursts edited while playing
        burstsLeft_ = static_cast<uint32_t>(std::count(burstDone_.begin(), burstDone_.end(), false));
    }
    const float before = time_;
    time_ += dt;
    // Fires the bursts whose time falls within this step: going from 0.49 to 0.51 fires one set at
    // 0.5. The small tolerance absorbs rounding at the lower edge, and burstsLeft_ ends the scan
    // once none is pending.
    for (size_t b = 0; burstsLeft_ > 0 && b < bursts.size() && b < burstDone_.size(); ++b) {
        if (!burstDone_[b] && bursts[b].time <= time_ && bursts[b].time >= before - 1e-6f) {
            Emit(bursts[b].count);
            burstDone_[b] = true;
            --burstsLeft_;
        } else if (!burstDone_[b] && bursts[b].time < before) {
            burstDone_[b] = true; // set in the past (a late Play): skipped, not fired late
            --burstsLeft_;
        }
    }
    // Carries the fraction between steps: rate 25 at dt 0.1 adds 2.5, so 2 are emitted and 0.5 is
    // kept, and the next step emits 3. Particles refused at the cap are not owed later.
    emitAccumulator_ += rateOverTime * dt;
    const int n = static_cast<int>(emitAccumulator_);
    if (n > 0) {
        Emit(n);
        emitAccumulator_ -= static_cast<float>(n);
    }
    if (time_ >= std::max(duration, 1e-3f)) {
        if (looping) {
            time_ -= std::max(duration, 1e-3f);
            burstDone_.assign(bursts.size(), false);
            burstsLeft_ = static_cast<uint32_t>(bursts.size());
        } else {
            emitting_ = false; // stays playing until the last particle dies
        }
    }
}

void ParticleSystem::Collect(RenderQueue& queue) {
    if (particles_.empty()) {
        return;
    }
    const Material* m = DrawMaterial();
    if (m == nullptr) {
        m = &DefaultParticleMaterial();
    }
    const Vec4 start = startColor.ToVec4();
    const Vec4 end = colorOverLifetimeEnd.ToVec4();
    // Asks for exactly one sprite per particle; the loop below fills them all in order.
    SpriteItem* out = queue.AddSprites(&QuadMesh(), m, SpriteFacing::Camera, static_cast<uint32_t>(particles_.size()));
    for (const Particle& p : particles_) {
        // Stays below 1, since Simulate removes a particle once its age reaches its lifetime.
        const float t = p.age / p.lifetime;
        out->position = p.position;
        out->size = p.size * (1.0f + (sizeOverLifetimeEnd - 1.0f) * t);
        // The end colour multiplies the start colour instead of replacing it, so a white end
        // leaves the tint unchanged.
        out->tint = start * glm::mix(Vec4(1.0f), end, t);
        ++out;
    }
}

void ParticleSystem::OnEnable() {
    Renderer::OnEnable();
    // Has to come before Play, because Wake ignores a system that is not yet registered.
    Systems().Add(this);
    if (playOnAwake) {
        Play(false);
    }
    // Play returns early for a system already marked as playing, so it would not wake this one.
    if (playing_ || !particles_.empty()) {
        Wake(); // played while disabled
    }
}

void ParticleSystem::OnDisable() {
    Renderer::OnDisable();
    Clear(false);
    Unregister();
}

// Both lists hold raw pointers, so a destroyed system must leave them.
ParticleSystem::~ParticleSystem() {
    Unregister();
}

} // namespace engine

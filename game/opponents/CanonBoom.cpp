/*
 * Flies one ball at a time through launch, blast and return to the pool. Waking leaves the ball
 * idle with boom true, Fire clears the flag and pushes the body, and Explosion sets it again when
 * the fuse ends in Update or another object calls it. Because the same ball is launched again
 * later, Fire rewinds the fuse and Explosion stops the body.
 */
#include "game/opponents/CanonBoom.h"

#include "engine/core/DataError.h"
#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/Reflect.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/ForceMode.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"
#include "game/characters/Controller.h"
#include "game/effects/DecalPainter.h"
#include "game/effects/EffectManager.h"
#include "game/effects/ObjectPool.h"

#include <algorithm>
#include <typeindex>

namespace rookmarch::controller {

namespace {
// A splash starts a little above where a fighter stood, so its rays reach the ground around it.
constexpr float kSplashHeight = 0.4f;
}  // namespace

// Each name sets one bit, so layers numbered 2 and 5 give 4 + 32 = 36. Bits are OR-ed, so a
// repeated name changes nothing.
uint32_t CanonBoom::MaskOf(const std::vector<std::string>& names, const std::string& file, const std::string& place) {
    if (names.empty()) return engine::kAllLayers;
    uint32_t mask = 0;
    for (size_t i = 0; i < names.size(); ++i) {
        const int layer = engine::Layers::NameToLayer(names[i]);
        if (layer < 0)
            throw engine::DataError(file, place + "[" + std::to_string(i) + "]", "no layer named \"" + names[i] + "\"");
        mask |= 1u << layer;
    }
    return mask;
}

void CanonBoom::Awake() {
    rig = GetComponent<engine::Rigidbody>();
    meshRenderer = gameObject()->GetComponentInChildren<engine::MeshRenderer>(true);
    boom = true;
    _time = timeBoom;
    // Resolved once here; editing layers after waking does not change the mask the blast uses.
    mask_ = MaskOf(layers, "ball template", "CanonBoom.layers");
    // A blast rarely finds more than a wave; the lists grow only past that.
    hits_.reserve(64);
    fallen_.reserve(64);
}

void CanonBoom::Fire(const engine::Vec3& direction) {
    boom = false;
    // An impulse changes velocity by force / mass: 100 on a body of mass 2 adds 50 units per
    // second along a unit direction.
    if (rig) rig->AddForce(force * direction, engine::ForceMode::Impulse);
    _time = timeBoom;
}

void CanonBoom::Update() {
    if (boom || !auto_) return;
    // With a 3 s fuse and frames of 0.5 s, the sixth update reaches zero and sets the ball off.
    _time = std::max(0.0f, _time - engine::Time::deltaTime());
    if (_time <= 0.0f) Explosion();
}

void CanonBoom::Explosion() {
    if (boom) return;
    // Set before any fighter dies, so a call that comes back here from Death returns at once.
    boom = true;
    const engine::Vec3 at = transform()->position();

    engine::Physics::OverlapSphere(at, radius, hits_, mask_);
    fallen_.clear();
    for (engine::Collider* c : hits_) {
        Stridewell::Controller* fighter = c->gameObject()->GetComponentInParent<Stridewell::Controller>();
        if (!fighter) continue;
        // One fighter can own several of the colliders found. After the first has killed it,
        // wasAlive is false for the rest, so it leaves one splash.
        const bool wasAlive = !fighter->death;
        fighter->Death();
        if (wasAlive && fighter->death) fallen_.push_back(fighter->transform()->position());
    }

    // Fire adds to whatever velocity the body has, so the speed of this flight must not stay with
    // the pooled ball.
    if (rig) rig->SetVelocity(engine::Vec3(0.0f));
    if (managers::EffectManager* fx = managers::EffectManager::Instance.Get()) {
        fx->SpawnExplosionEffect(at);
        fx->SpawnExplosionsSound(at);
    }
    ObjectPool::Set(std::type_index(typeid(CanonBoom)), this);
    gameObject()->SetActive(false);

    // Paint last: the ball is already safely back in the pool whatever the painter meets.
    if (DecalPainter* painter = DecalPainter::Instance.Get()) {
        painter->Paint(at, scorchColor, scorchDrops, scorchScale);
        for (const engine::Vec3& p : fallen_)
            painter->Paint(p + engine::Vec3(0.0f, kSplashHeight, 0.0f), bloodColor, bloodDrops, bloodScale);
    }
}

}  // namespace rookmarch::controller

// The ranges refuse a fuse or radius of zero but accept zero force and zero drops. "auto" is a C++
// keyword, so the member behind that name is auto_.
ENGINE_REGISTER_COMPONENT(rookmarch::controller::CanonBoom, "rookmarch.controller.CanonBoom", engine::Behaviour) {
    using B = rookmarch::controller::CanonBoom;
    t.Field("auto", &B::auto_);
    t.Field("timeBoom", &B::timeBoom, engine::FieldRange::Above(0));
    t.Field("force", &B::force, engine::FieldRange::AtLeast(0));
    t.Field("radius", &B::radius, engine::FieldRange::Above(0));
    t.Field("layers", &B::layers);
    t.Field("scorchColor", &B::scorchColor);
    t.Field("scorchDrops", &B::scorchDrops, engine::FieldRange::AtLeast(0));
    t.Field("scorchScale", &B::scorchScale, engine::FieldRange::Above(0));
    t.Field("bloodColor", &B::bloodColor);
    t.Field("bloodDrops", &B::bloodDrops, engine::FieldRange::AtLeast(0));
    t.Field("bloodScale", &B::bloodScale, engine::FieldRange::Above(0));
    t.Method("Explosion", &B::Explosion);
}

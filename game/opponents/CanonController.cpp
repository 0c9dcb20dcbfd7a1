/*
 * Aims and fires the cannon and moves the scene camera with it. Awake rejects incomplete scene or
 * ball data, Start registers with the gameplay manager and sets the first countdown, and Update
 * then eases the camera, turns the cannon and counts down to the next shot. Fire takes a ball from
 * the pool that CanonBoom::Explosion fills, or instantiates one when the pool has none. Outside
 * play, Update returns before aiming and firing, so the countdown stands still.
 */
#include "game/opponents/CanonController.h"

#include "engine/anim/Animation.h"
#include "engine/anim/Animator.h"
#include "engine/core/DataError.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/characters/FixedTouchField.h"
#include "game/effects/EffectManager.h"
#include "game/effects/ObjectPool.h"
#include "game/gameplay/GameplayManager.h"
#include "game/opponents/CanonBoom.h"

#include <fmt/format.h>

#include <cmath>
#include <typeindex>

namespace rookmarch::controller {

namespace {

constexpr float kFireClipSpeed = 2.0f;
// At 60 frames per second this covers 10 / 60, a sixth of the remaining distance, in each frame;
// the rest rate covers a twelfth. The step shrinks as the camera gets closer.
constexpr float kPlayCameraRate = 10.0f;  // fraction of the way per second, during play
constexpr float kRestCameraRate = 5.0f;   // the same, easing back to rest
constexpr float kAimRate = 10.0f;
constexpr float kAimGain = 3.0f;          // degrees per squared unit of drag
// Sixty steps of 1/60 s leave a float countdown a hair above zero; without this slack every
// shot would come a frame late.
constexpr float kTimerSlack = 1e-5f;

// Walks up from the object and puts each parent's name in front, root included, giving for example
// "Level/Mount/Cannon" for use in error messages.
std::string ObjectPath(const engine::Transform* t) {
    std::string path = t->gameObject()->name();
    for (const engine::Transform* p = t->parent(); p; p = p->parent()) path = p->gameObject()->name() + "/" + path;
    return path;
}

bool Finite(const engine::Vec3& v) { return engine::math::IsFinite(v); }

}  // namespace

engine::Animator* CanonController::CanonCharacter() const { return character.Get(); }

engine::Transform* CanonController::EndPoint() const { return _endPoint.Get(); }

float CanonController::yaw() const { return transform()->localEulerAngles().y; }

// Throws at the first rule broken. The order matters: the template name is known to be non-empty
// before the template is fetched, and the CanonBoom is known to exist before its numbers are read.
void CanonController::Validate() const {
    const engine::Scene* scene = gameObject()->scene();
    const std::string file = scene ? "scenes/" + scene->name() + ".json" : std::string("scene");
    const std::string at = ObjectPath(transform()) + ": CanonController.";
    auto require = [&](bool ok, const char* field, const std::string& what) {
        if (!ok) throw engine::DataError(file, at + field, what);
    };
    // The finite test is needed beside the comparison, since infinity is above 0 and would pass,
    // leaving a countdown that never ends.
    require(std::isfinite(_timeFire) && _timeFire > 0.0f, "_timeFire",
            fmt::format("seconds between two shots must be above 0, is {}", _timeFire));
    require(Finite(_originCameraPosition), "_originCameraPosition", "must be a finite position");
    require(Finite(_cameraPosition), "_cameraPosition", "must be a finite position");
    require(static_cast<bool>(_firePoint), "_firePoint", "the cannon needs its muzzle");
    require(static_cast<bool>(_endPoint), "_endPoint", "the walkers need the cannon's end point");
    require(static_cast<bool>(_effectPoint), "_effectPoint", "the muzzle flash needs its point");
    require(static_cast<bool>(_camera), "_camera", "the cannon moves the scene camera");
    // A slot counts when it has the right name and also holds a clip; a named but empty slot does
    // not.
    bool hasClip = false;
    if (const engine::Animation* clips = _animation.Get())
        for (const engine::AnimationClipSlot& slot : clips->clips) hasClip = hasClip || (slot.name == kFireClip && slot.clip);
    require(hasClip, "_animation", std::string("needs a clip player with the clip \"") + kFireClip + "\"");
    require(!_boomPrefab.empty(), "_boomPrefab", "names no ball template");

    // The ball template: a solid collider so the ground and the walkers meet it, a body to fly.
    const std::string& tplFile = _boomPrefab.path;
    const engine::GameObject* tpl = _boomPrefab.Get();
    const CanonBoom* ball = tpl->GetComponent<CanonBoom>();
    if (!ball) throw engine::DataError(tplFile, "components", "a ball template needs a rookmarch.controller.CanonBoom");
    const engine::Collider* collider = tpl->GetComponent<engine::Collider>();
    if (!collider || collider->isTrigger)
        throw engine::DataError(tplFile, "components", "a ball template needs a solid collider (engine.SphereCollider)");
    if (!tpl->GetComponent<engine::Rigidbody>())
        throw engine::DataError(tplFile, "components", "a ball template needs an engine.Rigidbody to fly");
    if (!tpl->CompareTag("Boom"))
        throw engine::DataError(tplFile, "tag", "a ball is tagged \"Boom\" so the fighters it meets set it off");
    if (!(std::isfinite(ball->timeBoom) && ball->timeBoom > 0.0f))
        throw engine::DataError(tplFile, "CanonBoom.timeBoom", "the fuse must be above 0 s");
    if (!(std::isfinite(ball->force) && ball->force >= 0.0f))
        throw engine::DataError(tplFile, "CanonBoom.force", "the launch impulse must be 0 or more");
    if (!(std::isfinite(ball->radius) && ball->radius > 0.0f))
        throw engine::DataError(tplFile, "CanonBoom.radius", "the blast radius must be above 0");
    // Called for its exception alone: an unknown layer name is reported against the template file
    // here, before any ball wakes. The mask itself is dropped, as each ball works out its own in
    // Awake.
    CanonBoom::MaskOf(ball->layers, tplFile, "CanonBoom.layers");
}

// Checked when the scene wakes, before its first frame lets anything play (or save).
void CanonController::Awake() { Validate(); }

// Uses _animation without a null test because Validate has already insisted on it. The registered_
// flag lets OnDestroy skip a cannon that never reached the manager.
void CanonController::Start() {
    if (managers::GameplayManager* gm = managers::GameplayManager::Instance.Get()) {
        gm->RegisterCanon(this);
        registered_ = true;
    }
    _animation->SetSpeed(kFireClip, kFireClipSpeed);
    // The first shot comes one full interval into play, not on the first frame.
    _time = _timeFire;
    if (!fixedTouchField) fixedTouchField = engine::FindObjectOfType<FixedTouchField>();
}

void CanonController::OnDestroy() {
    if (!registered_) return;
    if (managers::GameplayManager* gm = managers::GameplayManager::Instance.Get()) gm->UnregisterCanon(this);
}

// Aiming comes before firing, so with a muzzle mounted under the cannon a ball leaves along the
// yaw reached in this frame.
void CanonController::Update() {
    const float dt = engine::Time::deltaTime();
    engine::Transform* cam = _camera.Get();
    if (managers::GameplayManager::MainMenu || managers::GameplayManager::EndGame) {
        if (cam) cam->SetPosition(engine::math::Lerp(cam->position(), _originCameraPosition, kRestCameraRate * dt));
        return;
    }
    if (cam) cam->SetPosition(engine::math::Lerp(cam->position(), _cameraPosition, kPlayCameraRate * dt));
    UpdateRotate();
    UpdateFire();
}

// Turns the cannon part of the way towards a yaw worked out afresh from where it stands now.
// Without a touch field the drag is zero, and the cannon holds its yaw unless that lies outside
// the allowed range.
void CanonController::UpdateRotate() {
    engine::Vec2 d{0.0f};
    if (const FixedTouchField* field = fixedTouchField.Get()) d = field->TouchDist();
    const float s = glm::dot(d, d);
    // Without the test for zero, a frame with no drag would divide by zero and put NaN into the
    // rotation.
    const engine::Vec2 u = s > 0.0f ? d / std::sqrt(s) : engine::Vec2{0.0f};
    engine::Transform* t = transform();
    const engine::Vec3 e = t->localEulerAngles();
    // Since s is the squared length and u.x the sideways share, the turn grows with the square of
    // the drag. From yaw 150, a drag of (2, 0) gives s = 4 and u.x = 1, so the target is 150 + 3 x
    // 4 = 162; at 60 frames per second a level cannon covers a sixth of that and reaches 152.
    const float targetYaw = engine::math::Clamp(e.y + kAimGain * s * u.x, kMinYaw, kMaxYaw);
    const engine::Quat target = engine::math::Euler(e.x, targetYaw, e.z);
    // The fraction is held at 1, which a frame of 0.1 s reaches; a longer frame would otherwise
    // swing past the target and possibly out of the yaw range.
    t->SetLocalRotation(engine::math::Slerp(t->localRotation(), target,
                                            engine::math::Clamp01(kAimRate * engine::Time::deltaTime())));
}

void CanonController::UpdateFire() {
    _time -= engine::Time::deltaTime();
    if (_time > kTimerSlack) return;
    // Restarts from the full interval instead of carrying over the overshoot. After a 2.5 s frame
    // with a 1 s interval the cannon fires once, not twice.
    _time = _timeFire;
    if (engine::Animation* clip = _animation.Get()) clip->Play(kFireClip);
    Fire();
}

// Shows the flash and plays the sound, then obtains a ball at the muzzle and launches it. Calling
// it directly leaves the countdown untouched, because UpdateFire is what resets that.
void CanonController::Fire() {
    engine::Transform* muzzle = _firePoint.Get();
    if (managers::EffectManager* fx = managers::EffectManager::Instance.Get()) {
        if (engine::Transform* flash = _effectPoint.Get()) fx->SpawnFireEffect(flash->position(), flash->rotation());
        fx->SpawnFireSound(transform()->position());
    }
    const engine::Vec3 from = muzzle->position();
    // The key has to be the same type index that Explosion stores the ball under, or exploded
    // balls would never be reused.
    CanonBoom* ball = ObjectPool::Get<CanonBoom>(std::type_index(typeid(CanonBoom)));
    if (ball) {
        // Moved while still inactive, so the ball does not reappear for a moment at the place
        // where it last burst.
        ball->transform()->SetPosition(from);
        ball->gameObject()->SetActive(true);
    } else {
        // The identity rotation is enough, because the flight direction comes from the muzzle and
        // not from the ball's own axes.
        engine::GameObject* go = engine::Instantiate(_boomPrefab.Get(), from, engine::Quat{1, 0, 0, 0});
        ball = go->GetComponent<CanonBoom>();
        go->SetActive(true);
    }
    // Must follow activation: Awake looks up the body and sets boom to true, so a launch made
    // before waking would push nothing and then be cancelled.
    ball->Fire(muzzle->forward());
}

void CanonController::EndGame() {
    if (engine::Animator* gunner = character.Get()) gunner->SetTrigger("jump");
}

}  // namespace rookmarch::controller

// Fire and EndGame are registered by name beside the fields. The lower bound on _timeFire is
// checked again in Validate, which also demands a finite value.
ENGINE_REGISTER_COMPONENT(rookmarch::controller::CanonController, "rookmarch.controller.CanonController",
                          engine::Behaviour) {
    using C = rookmarch::controller::CanonController;
    t.Field("_animation", &C::_animation);
    t.Field("character", &C::character);
    t.Field("_boomPrefab", &C::_boomPrefab);
    t.Field("_firePoint", &C::_firePoint);
    t.Field("_endPoint", &C::_endPoint);
    t.Field("_effectPoint", &C::_effectPoint);
    t.Field("_camera", &C::_camera);
    t.Field("_originCameraPosition", &C::_originCameraPosition);
    t.Field("_cameraPosition", &C::_cameraPosition);
    t.Field("_timeFire", &C::_timeFire, engine::FieldRange::Above(0));
    t.Field("fixedTouchField", &C::fixedTouchField);
    t.Method("Fire", &C::Fire);
    t.Method("EndGame", &C::EndGame);
}

/*
 * Moves the run's camera rig late in each frame and hands the view to tweens for the two end
 * scenes. LateUpdate takes the follow point from the run context and passes it through SmoothDamp,
 * whose speed is kept in _cameraVelocity between frames. CameraOnAttack and CameraOnWin set
 * stopPivot, after which LateUpdate writes neither rig nor pivot. Start has to run first, as it
 * takes the height the follow target keeps.
 */
#include "game/characters/PlayerCamera.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/tween/TweenManager.h"
#include "game/characters/IRunContext.h"

#include <algorithm>

namespace Stridewell {

using engine::Vec3;
namespace math = engine::math;

Vec3 SmoothDamp(const Vec3& current, const Vec3& target, Vec3& velocity, float smoothTime, float dt) {
    // A frame without time must leave velocity as it is, and the overshoot branch below divides by
    // dt.
    if (dt <= 0.0f) return current;
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * dt;
    // Approximates exp(-x): with smoothTime 0.2 and dt 0.02, x is 0.2 and decay is 1 / 1.2211,
    // about 0.819.
    const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    const Vec3 change = current - target;
    const Vec3 temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * decay;
    Vec3 out = target + (change + temp) * decay;
    // Never overshoot the target.
    if (glm::dot(target - current, out - target) > 0.0f) {
        out = target;
        // out equals target here, so the carried speed becomes zero and the next step starts from
        // rest.
        velocity = (out - target) / dt;
    }
    return out;
}

void PlayerCamera::Start() {
    engine::RenderSettings::fogDensity = kRunFogDensity;
    if (engine::Transform* rig = Rig.Get()) pos = rig->position();
    stopPivot = false;
}

void PlayerCamera::LateUpdate() {
    engine::Camera* cam = Camera.Get();
    // Done ahead of the early return, so the water keeps up with the camera in the menu and during
    // the end moves too.
    if (engine::Transform* w = water.Get(); w && cam) {
        const Vec3 p = w->position();
        w->SetPosition({p.x, p.y, cam->transform()->position().z});
    }
    const IRunContext* run = IRunContext::Current();
    // Without a run there is no menu to leave: the rig stays where the scene put it.
    if (!run || run->IsMainMenu() || stopPivot) return;
    const float dt = engine::Time::deltaTime();
    // Each frame covers a share of the remaining gap, 10% at dt 0.02; the clamp keeps a frame
    // longer than 0.2 s from passing the framing.
    if (engine::Transform* pivot = Pivot.Get())
        pivot->SetLocalPosition(math::Lerp(pivot->localPosition(), _originPivotPos, math::Clamp01(5.0f * dt)));
    const std::optional<float> x = run->GetPosXCamera();
    const std::optional<float> z = run->GetPosZCamera();
    engine::Transform* rig = Rig.Get();
    // With either coordinate empty the rig and pos both stay where they are.
    if (!x || !z || !rig) return;
    pos.x = *x;
    pos.z = *z;
    rig->SetPosition(SmoothDamp(rig->position(), pos, _cameraVelocity, PositionSmoothDamp, dt));
}

void PlayerCamera::CameraOnAttack() {
    // Otherwise LateUpdate would go on writing the rig and the pivot against the tweens started
    // below.
    stopPivot = true;
    engine::Tweens::To([] { return engine::RenderSettings::fogDensity; },
                       [](float v) { engine::RenderSettings::fogDensity = v; }, kAttackFogDensity, kAttackSeconds,
                       this);
    const IRunContext* run = IRunContext::Current();
    if (const engine::Transform* castle = run ? run->CastleTransform() : nullptr)
        engine::Tweens::Move(transform(), castle->position(), kAttackSeconds);
    engine::Transform* pivot = Pivot.Get();
    const engine::Transform* frame = onCastlePos.Get();
    if (pivot && frame) {
        engine::Tweens::LocalMove(pivot, frame->localPosition(), kAttackSeconds);
        engine::Tweens::Rotate(pivot, math::ToEuler(frame->rotation()), kAttackSeconds);
    }
    engine::Tweens::MoveX(transform(), 0.0f, kAttackSeconds);
}

void PlayerCamera::CameraOnWin() {
    stopPivot = true;
    engine::Tweens::To([] { return engine::RenderSettings::fogDensity; },
                       [](float v) { engine::RenderSettings::fogDensity = v; }, kWinFogDensity, kWinSeconds, this);
    if (engine::Camera* cam = Camera.Get()) {
        // The setter runs long after this call returns, so it holds a Ref and tests it at each
        // step.
        const engine::Ref<engine::Camera> ref(cam);
        engine::Tweens::To([ref] { return ref ? ref->fieldOfView : 0.0f; },
                           [ref](float v) { if (ref) ref->fieldOfView = v; }, kWinFieldOfView, kWinSeconds, cam);
    }
    if (engine::Transform* pivot = Pivot.Get()) {
        engine::Tweens::LocalMove(pivot, _localWinPosition, kWinSeconds);
        engine::Tweens::Rotate(pivot, Vec3(0.0f), kWinSeconds);
    }
    engine::Tweens::MoveX(transform(), 0.0f, kWinSeconds);
}

}  // namespace Stridewell

ENGINE_REGISTER_COMPONENT(Stridewell::PlayerCamera, "Stridewell.PlayerCamera", engine::Behaviour) {
    using C = Stridewell::PlayerCamera;
    t.Field("PositionSmoothDamp", &C::PositionSmoothDamp);
    t.Field("Rig", &C::Rig);
    t.Field("Pivot", &C::Pivot);
    t.Field("Camera", &C::Camera);
    t.Field("onCastlePos", &C::onCastlePos);
    t.Field("water", &C::water);
    t.Field("_localWinPosition", &C::_localWinPosition);
    t.Field("_originPivotPos", &C::_originPivotPos);
}

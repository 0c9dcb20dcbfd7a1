/*
 * Looks up the main camera in Start and takes on its orientation in every LateUpdate; a camera
 * that becomes main later is not picked up.
 */
#include "game/effects/CameraFacingBillboard.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"

ENGINE_REGISTER_COMPONENT(CameraFacingBillboard, "CameraFacingBillboard", engine::Behaviour) {}

void CameraFacingBillboard::Start() { m_Camera = engine::Camera::main(); }

void CameraFacingBillboard::LateUpdate() {
    const engine::Camera* cam = m_Camera.Get();
    if (!cam) return;
    const engine::Quat rotation = cam->transform()->rotation();
    engine::Transform* t = transform();
    // Aims parallel to the camera's view, not at the camera itself.
    t->LookAt(t->position() + rotation * engine::math::kForward, rotation * engine::math::kUp);
}

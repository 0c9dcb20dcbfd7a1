/*
 * Awake turns the layer names into one bit mask. LateUpdate then sizes the probe from the camera,
 * casts it against that mask and eases the socket to the length found. The damping velocity is
 * carried from one frame to the next, while the boom length is worked out afresh.
 */
#include "game/characters/SpringArm.h"

#include "engine/core/DataError.h"
#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/Reflect.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "game/characters/PlayerCamera.h"

#include <algorithm>
#include <cmath>

namespace Stridewell {

using engine::Vec3;

void SpringArm::Awake() {
    mask_ = 0;
    for (size_t i = 0; i < CollisionMask.size(); ++i) {
        const int layer = engine::Layers::NameToLayer(CollisionMask[i]);
        // A negative index marks an unknown name; it has to stop here because it cannot be used as
        // a shift count below.
        if (layer < 0)
            throw engine::DataError(gameObject()->name(), "SpringArm.CollisionMask[" + std::to_string(i) + "]",
                                    "no layer named \"" + CollisionMask[i] + "\"");
        // Layer 8 sets bit 8, adding 256 to the mask.
        mask_ |= 1u << layer;
    }
    // Gives length() a usable value before the first LateUpdate.
    length_ = TargetLength;
}

void SpringArm::LateUpdate() {
    // A probe as wide as the near plane keeps the whole picture, not just its centre, out of walls.
    if (engine::Camera* cam = Camera.Get()) {
        // Half the near plane's height; its half diagonal becomes the radius. With 60 degrees, a
        // near distance of 0.3, scale 1 and aspect 16:9, h is about 0.173, w 0.308 and the radius
        // 0.353.
        const float h = std::tan(cam->fieldOfView * 0.5f * engine::math::kDeg2Rad) * cam->nearClipPlane *
                        CameraViewportExtentsMultipllier;
        const float w = h * cam->aspect();
        CollisionRadius = std::sqrt(w * w + h * h);
        // Backs the camera off by the near distance, so the near plane rather than the lens sits
        // at the parent's origin.
        cam->transform()->SetLocalPosition({0.0f, 0.0f, -cam->nearClipPlane});
    }
    // Starting from the full length lets the boom extend again once the obstruction is gone.
    length_ = TargetLength;
    if (mask_ != 0) {
        engine::RaycastHit hit;
        const engine::Transform* boom = transform();
        if (engine::Physics::SphereCast(boom->position(), std::max(0.001f, CollisionRadius), -boom->forward(), hit,
                                        TargetLength, mask_))
            length_ = hit.distance;
    }
    if (engine::Transform* socket = CollisionSocket.Get())
        socket->SetLocalPosition(SmoothDamp(socket->localPosition(), {0.0f, 0.0f, -length_}, _socketVelocity, SpeedDamp,
                                            engine::Time::deltaTime()));
}

}  // namespace Stridewell

ENGINE_REGISTER_COMPONENT(Stridewell::SpringArm, "Stridewell.SpringArm", engine::Behaviour) {
    using S = Stridewell::SpringArm;
    t.Field("TargetLength", &S::TargetLength, engine::FieldRange::AtLeast(0));
    t.Field("SpeedDamp", &S::SpeedDamp, engine::FieldRange::AtLeast(0));
    t.Field("CollisionSocket", &S::CollisionSocket).Required();
    t.Field("CollisionRadius", &S::CollisionRadius, engine::FieldRange::AtLeast(0));
    t.Field("CollisionMask", &S::CollisionMask);
    t.Field("Camera", &S::Camera);
    t.Field("CameraViewportExtentsMultipllier", &S::CameraViewportExtentsMultipllier, engine::FieldRange::AtLeast(0));
}

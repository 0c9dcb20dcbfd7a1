#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

#include <cstdint>
#include <string>
#include <vector>

namespace engine {
class Camera;
class Transform;
}  // namespace engine

namespace Stridewell {

// A camera boom along this object's backward axis that shortens itself to keep the camera out of
// geometry: every frame, after the other per-frame work, a sphere as wide as the camera's near
// plane is cast back along the boom, and the socket at its end eases to where the sphere stopped.
class SpringArm : public engine::Behaviour {
public:
    float TargetLength = 3.0f;                       // boom length without obstruction
    float SpeedDamp = 0.0f;                          // seconds of the socket's smoothing; 0 follows at once
    engine::Ref<engine::Transform> CollisionSocket;  // the boom's end, moved along the boom
    float CollisionRadius = 0.25f;                   // probe radius; from the camera each frame when one is set
    std::vector<std::string> CollisionMask;          // layer names that obstruct the boom; empty: none
    engine::Ref<engine::Camera> Camera;              // optional camera on the boom, under the socket
    float CameraViewportExtentsMultipllier = 1.0f;   // scale of the near-plane extents for the probe radius
    engine::Vec3 _socketVelocity{0.0f};

    // The boom's length this frame: where the probe stopped, or TargetLength.
    float length() const { return length_; }

    void Awake() override;
    void LateUpdate() override;

private:
    uint32_t mask_ = 0;
    float length_ = 0.0f;
};

}  // namespace Stridewell

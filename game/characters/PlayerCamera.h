#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace engine {
class Camera;
class Transform;
}  // namespace engine

namespace Stridewell {

// The run's camera rig (Rig > Pivot > Camera). Once the run has started it follows the middle of
// the running crowd's spread and its rearmost member at a fixed height, eases the pivot into the
// run framing, and plays the two scripted end moves: the castle approach and the victory shot.
class PlayerCamera : public engine::Behaviour {
public:
    float PositionSmoothDamp = 0.2f;               // seconds of the rig's follow smoothing
    engine::Ref<engine::Transform> Rig;
    engine::Ref<engine::Transform> Pivot;
    engine::Ref<engine::Camera> Camera;
    engine::Ref<engine::Transform> onCastlePos;    // the pivot's framing for the castle approach
    engine::Ref<engine::Transform> water;          // optional plane that travels with the camera
    engine::Vec3 _cameraVelocity{0.0f};
    engine::Vec3 _localWinPosition{0.0f, 7.0f, -32.0f};
    engine::Vec3 _originPivotPos{0.0f, 5.31f, 0.0f};
    engine::Vec3 pos{0.0f};                        // follow target; its y never changes
    bool stopPivot = false;                        // a scripted move took over for good

    static constexpr float kRunFogDensity = 0.035f;
    static constexpr float kAttackFogDensity = 0.02f;
    static constexpr float kWinFogDensity = 0.005f;
    static constexpr float kWinFieldOfView = 28.0f;
    static constexpr float kAttackSeconds = 2.0f;
    static constexpr float kWinSeconds = 1.0f;

    void CameraOnAttack();
    void CameraOnWin();

    void Start() override;
    void LateUpdate() override;
};

// Critically damped smoothing towards a moving target, no speed limit; `velocity` carries the state.
engine::Vec3 SmoothDamp(const engine::Vec3& current, const engine::Vec3& target, engine::Vec3& velocity,
                        float smoothTime, float dt);

}  // namespace Stridewell

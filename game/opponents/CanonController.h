#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "game/data/TemplateRef.h"
#include "game/gameplay/ICanonController.h"

#include <string>

class FixedTouchField;

namespace engine {
class Animation;
class Animator;
class Transform;
}  // namespace engine

namespace rookmarch::controller {

class CanonBoom;

// The cannon of a bonus level. It fires on its own every _timeFire seconds of play and the
// player aims it by dragging sideways; while the menu shows, and once the run is over, it only
// eases the camera back to its rest spot.
//
// The aim turns the cannon's local yaw: a drag of d (the touch field's per-frame TouchDist) sets
// the target 3 x |d| x d.x degrees away, held inside [kMinYaw, kMaxYaw], and each frame the cannon
// covers the fraction 10 x frame time of the way. Dragging right turns the muzzle right as seen
// from behind the cannon. The scene mounts the cannon so that the middle of that range faces
// down the field.
class CanonController : public engine::Behaviour, public managers::ICanonController {
public:
    static constexpr float kMinYaw = 120.0f;
    static constexpr float kMaxYaw = 180.0f;
    static constexpr const char* kFireClip = "Take 001";

    engine::Ref<engine::Animation> _animation;  // the firing clip "Take 001", played at speed 2
    engine::Ref<engine::Animator> character;    // the gunner; jumps for joy on a win
    rookmarch::util::TemplateRef _boomPrefab;   // the ball template
    engine::Ref<engine::Transform> _firePoint;  // muzzle: where balls start, and their direction (+z)
    engine::Ref<engine::Transform> _endPoint;   // walkers whose z reaches this z die
    engine::Ref<engine::Transform> _effectPoint;  // muzzle flash position and rotation
    engine::Ref<engine::Transform> _camera;       // the scene camera, moved by the cannon
    engine::Vec3 _originCameraPosition{0.0f, 17.74f, 73.27f};  // camera at rest (menu, run over)
    engine::Vec3 _cameraPosition{0.0f, 23.1f, 75.9f};          // camera during play
    float _timeFire = 1.0f;                                    // seconds between two shots
    // The play area whose drag aims the cannon; the scene's first touch field when unset.
    engine::Ref<FixedTouchField> fixedTouchField;

    // Countdown to the next shot.
    float fireCountdown() const { return _time; }
    float yaw() const;

    void UpdateRotate();
    void UpdateFire();
    void Fire();
    // The gunner's win jump. The gameplay manager's win check sets the same trigger itself.
    void EndGame();

    // managers::ICanonController
    engine::Animator* CanonCharacter() const override;
    engine::Transform* EndPoint() const override;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void Validate() const;

    float _time = 0.0f;
    bool registered_ = false;
};

}  // namespace rookmarch::controller

#include "game/characters/PlayerInput.h"

#include "engine/core/Reflect.h"
#include "engine/core/Time.h"
#include "engine/ui/Input.h"
#include "game/characters/FixedTouchField.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Stridewell {

bool PlayerInput::canControl = true;

float PlayerInput::X() const { return std::max(1.0f, std::fabs(x) + 0.6f); }

void PlayerInput::OnEnable() {
    canControl = true;
    FixedTouchField* field = fixedTouchField.Get();
    if (!field) return;
    subscribedField_ = field;
    downHandle_ = field->pointerDown.AddListener([this] { OnPointerDown(); });
    upHandle_ = field->pointerUp.AddListener([this] { OnPointerUp(); });
}

void PlayerInput::OnDisable() {
    if (FixedTouchField* field = subscribedField_.Get()) {
        field->pointerDown.RemoveListener(downHandle_);
        field->pointerUp.RemoveListener(upHandle_);
    }
    subscribedField_.Reset();
    downHandle_ = upHandle_ = 0;
}

void PlayerInput::OnPointerDown() {
    // The crowd starts at full forward input at once, unless the zone forbids all steering.
    if (moveType != MoveType::StopAll) y = 1.0f;
}

void PlayerInput::OnPointerUp() { y = 0.0f; }

void PlayerInput::UpdateInput() {
    engine::Vec2 v(0.0f);
    if (canControl) {
        UpdateTouch();
        v = {x, y};
    } else {
        x = y = 0.0f;
    }
    if (std::fabs(v.x) < MoveAxisDeadZone) v.x = 0.0f;
    if (std::fabs(v.y) < MoveAxisDeadZone) v.y = 0.0f;
    const bool nonZero = v.x != 0.0f || v.y != 0.0f;
    if (!nonZero && hasMoveInput_) lastMoveInput_ = moveInput_;
    moveInput_ = v;
    hasMoveInput_ = nonZero;
    jumpInput_ = engine::Input::GetButton("Jump");
}

void PlayerInput::UpdateTouch() {
    const FixedTouchField* field = fixedTouchField.Get();
    if (!field || !field->Pressed) {
        x = y = 0.0f;
        return;
    }
    const engine::Vec2 d = field->TouchDist();
    const engine::Vec2 n = glm::normalize(engine::Vec2(d.x, 1.0f));
    const float k = engine::Time::deltaTime() * (glm::length(d) + 5.0f);
    x = engine::math::Lerp(x, n.x, k);
    y = engine::math::Lerp(y, n.y, k);
    // A zone that blocks one side lifts only on a deliberate steer the other way, one that leaves
    // the dead zone: the smoothed x keeps a trace of the last steer long after the finger stops, and
    // that trace alone would lift the zone as soon as the crowd entered it.
    const float steer = std::max(MoveAxisDeadZone, std::numeric_limits<float>::min());
    switch (moveType) {
    case MoveType::StopAll:
        x = y = 0.0f;
        break;
    case MoveType::StopRight:
        x = std::min(0.0f, x);
        if (x <= -steer) moveType = MoveType::None;
        break;
    case MoveType::StopLeft:
        x = std::max(0.0f, x);
        if (x >= steer) moveType = MoveType::None;
        break;
    case MoveType::None:
        break;
    }
}

}  // namespace Stridewell

ENGINE_REGISTER_COMPONENT(Stridewell::PlayerInput, "Stridewell.PlayerInput", engine::Behaviour) {
    t.Field("moveType", &Stridewell::PlayerInput::moveType);
    t.Field("fixedTouchField", &Stridewell::PlayerInput::fixedTouchField);
    // At 1 or more nothing could ever steer.
    t.Field("MoveAxisDeadZone", &Stridewell::PlayerInput::MoveAxisDeadZone, engine::FieldRange::From(0, 1));
}

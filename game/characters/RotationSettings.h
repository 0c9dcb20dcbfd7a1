#pragma once

namespace Stridewell {

// Turning tuning of a fighter, serialized with its template (range-checked as it loads). At most
// one of the two facing modes is on: writing either one sets the other to its negation.
struct RotationSettings {
    float MinPitchAngle = -45.0f;  // clamp of the control pitch, degrees, within [-90, 90]
    float MaxPitchAngle = 75.0f;
    float MinRotationSpeed = 600.0f;   // degrees per second, >= 0
    float MaxRotationSpeed = 1200.0f;

    bool UseControlRotation() const { return _useControlRotation; }
    void UseControlRotation(bool value) { SetUseControlRotation(value); }
    bool OrientRotationToMovement() const { return _orientRotationToMovement; }
    void OrientRotationToMovement(bool value) { SetOrientRotationToMovement(value); }

    // For the reflection, which reads and writes the two flags directly.
    static constexpr bool RotationSettings::*UseControlRotationField() { return &RotationSettings::_useControlRotation; }
    static constexpr bool RotationSettings::*OrientRotationToMovementField() {
        return &RotationSettings::_orientRotationToMovement;
    }

private:
    void SetUseControlRotation(bool value) {
        _useControlRotation = value;
        _orientRotationToMovement = !value;
    }
    void SetOrientRotationToMovement(bool value) {
        _orientRotationToMovement = value;
        _useControlRotation = !value;
    }

    bool _useControlRotation = false;       // face the control yaw
    bool _orientRotationToMovement = true;  // face the movement direction
};

}  // namespace Stridewell

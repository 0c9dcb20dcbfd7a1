#pragma once

#include "engine/anim/AnimatorHash.h"

namespace Stridewell {

// Hashed ids of the movement parameters, written every physics step by every fighter.
class CharacterAnimatorParamId {
public:
    static inline const int HorizontalSpeed = engine::AnimatorHash("HorizontalSpeed");
    static inline const int VerticalSpeed = engine::AnimatorHash("VerticalSpeed");
    static inline const int IsGrounded = engine::AnimatorHash("IsGrounded");
};

}  // namespace Stridewell

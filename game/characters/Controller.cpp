/*
 * Reaches the animation driver through the motor instead of keeping a second pointer to it, and
 * registers the state and combat numbers as fields, with negative damage and armor out of range.
 */
#include "game/characters/Controller.h"

#include "engine/core/Reflect.h"
#include "game/characters/Character.h"

namespace Stridewell {

CharacterAnimator* Controller::Anim() const { return Character ? Character->CharacterAnim() : nullptr; }

}  // namespace Stridewell

ENGINE_REGISTER_COMPONENT(Stridewell::Controller, "Stridewell.Controller", engine::Behaviour) {
    t.Field("state", &Stridewell::Controller::state);
    t.Field("damage", &Stridewell::Controller::damage, engine::FieldRange::AtLeast(0));  // a negative hit would heal
    t.Field("armor", &Stridewell::Controller::armor, engine::FieldRange::AtLeast(0));
}

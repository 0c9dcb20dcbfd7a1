/*
 * Passes the panel and this object's world position to PlaceOverWorldPoint in every LateUpdate,
 * and does nothing while no panel is set.
 */
#include "game/opponents/HealthBarFollow.h"

#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"
#include "engine/ui/RectTransform.h"
#include "game/effects/WorldLabel.h"

namespace rookmarch::controller {

void HealthBarFollow::LateUpdate() {
    if (engine::RectTransform* rect = panel.Get()) PlaceOverWorldPoint(*rect, transform()->position());
}

}  // namespace rookmarch::controller

ENGINE_REGISTER_COMPONENT(rookmarch::controller::HealthBarFollow, "rookmarch.controller.HealthBarFollow",
                          engine::Behaviour) {
    // Not marked Required: LateUpdate accepts an empty reference.
    t.Field("panel", &rookmarch::controller::HealthBarFollow::panel);
}

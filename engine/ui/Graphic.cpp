/*
 * Computes the colour a graphic is drawn with and registers its saved fields, while the drawing
 * itself is left to subclasses through Populate.
 */
#include "engine/ui/Graphic.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/ui/RectTransform.h"

namespace engine {

RectTransform* Graphic::rectTransform() const { return gameObject()->GetComponent<RectTransform>(); }

// The group affects alpha only: color.a 0.8, tint 0.5 and group 0.5 give 0.2.
Color Graphic::DrawColor(float groupAlpha) const {
    return {color.r * tint_.r, color.g * tint_.g, color.b * tint_.b, color.a * tint_.a * groupAlpha};
}

ENGINE_REGISTER_COMPONENT(engine::Graphic, "engine.Graphic", engine::Behaviour) {
    t.Field("color", &Graphic::color);
    t.Field("raycastTarget", &Graphic::raycastTarget);
}

}  // namespace engine

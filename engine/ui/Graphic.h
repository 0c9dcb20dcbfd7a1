#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/ui/Rect.h"

namespace engine {

class RectTransform;
class UiDrawList;

// Something drawn on a canvas inside its RectTransform.
class Graphic : public Behaviour {
public:
    Color color = Color::White();
    bool raycastTarget = true;

    RectTransform* rectTransform() const;

    // A state colour multiplied over `color` (a button's tint); not saved.
    void SetTint(Color tint) { tint_ = tint; }
    Color tint() const { return tint_; }
    // color * tint * alpha, as drawn.
    Color DrawColor(float groupAlpha) const;

    // Adds this graphic's draws for a rect already placed in screen pixels. pixelScale is the
    // screen pixels per local unit (canvas scale times inherited transform scale).
    virtual void Populate(UiDrawList& list, const Rect& screenRect, float groupAlpha, Vec2 pixelScale) const = 0;

    void SetColor(const Color& c) { color = c; }

private:
    Color tint_ = Color::White();
};

}  // namespace engine

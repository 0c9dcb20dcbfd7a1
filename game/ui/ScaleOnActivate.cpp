/*
 * Restarts an endless scale pulse whenever the object is enabled.
 */
#include "game/ui/ScaleOnActivate.h"

#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"
#include "engine/tween/TweenManager.h"

void ScaleOnActivate::OnEnable() {
    // The looping tween doesn't end by itself; without this, two could drive one scale.
    engine::Tweens::Kill(transform());
    transform()->SetLocalScale(engine::Vec3(0.9f));
    engine::Tweens::Scale(transform(), engine::Vec3(1.0f), 0.3f).SetLoops(-1, engine::LoopType::Yoyo);
}

ENGINE_REGISTER_COMPONENT(ScaleOnActivate, "ScaleOnActivate", engine::Behaviour) {}

#include "game/effects/Effect.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "game/effects/ObjectPool.h"

namespace rookmarch::controller {

ENGINE_REGISTER_COMPONENT(Effect, "rookmarch.controller.Effect", engine::Behaviour) {
    t.Field("time", &Effect::time);
    t.Method("Init", &Effect::Init);
}

namespace {
// Same slack the engine's timed waits allow, so a 5 s lifetime ends on the frame that reaches 5 s.
constexpr float kTimeSlack = 1e-6f;
}  // namespace

void Effect::Awake() { templateRotation_ = transform()->localRotation(); }

void Effect::Init(const std::string& name) { StartLifetime(name); }

void Effect::StartLifetime(std::string_view name) {
    if (!gameObject()->activeInHierarchy()) return;  // like a routine, it cannot start while off
    poolKey_.assign(name);
    returnAt_ = engine::Time::time() + time;
    pending_ = true;
}

void Effect::OnDisable() { pending_ = false; }

void Effect::Update() {
    if (!pending_ || engine::Time::time() < returnAt_ - kTimeSlack) return;
    pending_ = false;
    gameObject()->SetActive(false);
    ObjectPool::Set(poolKey_, this);
}

}  // namespace rookmarch::controller

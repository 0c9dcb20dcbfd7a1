#include "game/effects/Effect.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"
#include "game/effects/ObjectPool.h"

namespace rookmarch::controller {

ENGINE_REGISTER_COMPONENT(Effect, "rookmarch.controller.Effect", engine::Behaviour) {
    t.Field("time", &Effect::time);
    t.Method("Init", &Effect::Init);
}

void Effect::Awake() { templateRotation_ = transform()->localRotation(); }

void Effect::Init(const std::string& name) { StartLifetime(name); }

int Effect::StartLifetime(const std::string& name) { return StartCoroutine(Lifetime(name)); }

engine::Coroutine Effect::Lifetime(std::string name) {
    co_await engine::WaitForSeconds(time);
    // Deactivating first stops this routine's owner from being handed out while still visible.
    gameObject()->SetActive(false);
    ObjectPool::Set(name, this);
}

}  // namespace rookmarch::controller

#include "game/effects/Sound.h"

#include "engine/core/DataError.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "game/effects/ObjectPool.h"

#include <algorithm>
#include <stdexcept>
#include <typeindex>

namespace rookmarch::controller {

ENGINE_REGISTER_COMPONENT(Sound, "rookmarch.controller.Sound", engine::Behaviour) {
    t.Field("source", &Sound::source);
}

int Sound::priority = 0;

void Sound::Play(const engine::AudioClipPtr& clip, float time, float sparialBlend) {
    engine::AudioSource* s = source.Get();
    if (!s) throw std::logic_error("Sound '" + gameObject()->name() + "': its source is not set");
    s->clip = clip;
    s->spatialBlend = sparialBlend;
    s->priority = priority;
    s->Play();
    priority = std::min(priority + 1, kMaxPriority);
    StartCoroutine(ReturnAfter(time));
}

engine::Coroutine Sound::ReturnAfter(float time) {
    co_await engine::WaitForSeconds(time);
    ObjectPool::Set(std::type_index(typeid(Sound)), this);
    gameObject()->SetActive(false);
    priority = std::max(priority - 1, 0);
}

}  // namespace rookmarch::controller

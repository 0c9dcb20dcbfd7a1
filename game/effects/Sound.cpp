#include "game/effects/Sound.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Time.h"
#include "game/effects/ObjectPool.h"

#include <algorithm>
#include <stdexcept>
#include <typeindex>

namespace rookmarch::controller {

ENGINE_REGISTER_COMPONENT(Sound, "rookmarch.controller.Sound", engine::Behaviour) {
    t.Field("source", &Sound::source);
}

int Sound::priority = 0;

namespace {
constexpr float kTimeSlack = 1e-6f;
}  // namespace

void Sound::Play(const engine::AudioClipPtr& clip, float time, float sparialBlend) {
    engine::AudioSource* s = source.Get();
    if (!s) throw std::logic_error("Sound '" + gameObject()->name() + "': its source is not set");
    s->clip = clip;
    s->spatialBlend = sparialBlend;
    s->priority = priority;
    s->Play();
    priority = std::min(priority + 1, kMaxPriority);
    if (!gameObject()->activeInHierarchy()) return;  // an inactive carrier never comes back, like a routine
    startedAt_ = engine::Time::time();
    returnAt_ = startedAt_ + time;
    pending_ = true;
}

// Switched off early by someone else: the errand is dropped and the carrier stays out of the pool.
void Sound::OnDisable() { pending_ = false; }

void Sound::Update() {
    if (!pending_ || engine::Time::time() < returnAt_ - kTimeSlack) return;
    pending_ = false;
    ObjectPool::Set(std::type_index(typeid(Sound)), this);
    gameObject()->SetActive(false);
    priority = std::max(priority - 1, 0);
}

}  // namespace rookmarch::controller

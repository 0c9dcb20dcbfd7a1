/*
 * Runs one missile from launch to pool. Fire sets the volume and starts fireloop, which places the
 * missile, starts a tween to the target and waits out its life. The tween's completion reports the
 * impact and swaps the flight effect for the explosion, and the coroutine then recycles the
 * object. CheckTemplate lets a loader reject a template that lacks the parts used here.
 */
#include "game/opponents/MissileFire.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/DataError.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/ParticleSystem.h"
#include "engine/tween/TweenManager.h"
#include "game/data/DataManager.h"
#include "game/data/GameConfig.h"
#include "game/data/TemplateRef.h"
#include "game/effects/ObjectPool.h"

#include <algorithm>
#include <cmath>
#include <typeindex>

namespace {

const engine::SphereCollider* Blast(const engine::GameObject& go) { return go.GetComponent<engine::SphereCollider>(); }

}  // namespace

void MissileFire::Fire(const engine::Vec3& target, std::function<void()> complete) {
    // With no data manager the sources play at full volume; with sound switched off they are muted
    // through their volume.
    const rookmarch::managers::DataManager* data = rookmarch::managers::DataManager::Instance.Get();
    const float volume = !data || data->IsOnSound() ? 1.0f : 0.0f;
    for (const auto& a : audios)
        if (engine::AudioSource* source = a.Get()) source->volume = volume;
    StartCoroutine(fireloop(target, std::move(complete)));
}

// Both parameters are taken by value because the coroutine outlives the call to Fire, and with it
// the caller's arguments.
engine::Coroutine MissileFire::fireloop(engine::Vec3 target, std::function<void()> complete) {
    transform()->SetPosition({target.x + kLaunchSide, target.y + kLaunchHeight, target.z});
    if (engine::ParticleSystem* fx = missileFx.Get()) fx->Play();
    engine::Tweens::Move(transform(), target, kFlightSeconds)
        .OnComplete([self = engine::Ref<MissileFire>(this), complete = std::move(complete)] {
            // The callback comes before the missile is looked up, so the impact is reported even
            // if the missile is gone, and self.Get() notices if the callback itself destroyed it.
            if (complete) complete();
            MissileFire* m = self.Get();
            if (!m) return;
            if (engine::ParticleSystem* fx = m->missileFx.Get()) fx->Stop();
            if (engine::ParticleSystem* boom = m->explositionFx.Get()) {
                boom->gameObject()->SetActive(true);
                boom->Play();
            }
        });
    // Counted from launch, not impact: 2.0 s less the 0.5 s flight leaves the explosion about 1.5
    // s.
    co_await engine::WaitForSeconds(kLifeSeconds);
    if (engine::ParticleSystem* boom = explositionFx.Get()) {
        boom->Stop();
        boom->gameObject()->SetActive(false);
    }
    // Into the pool before going inactive: the routine ends with its object.
    ObjectPool::Set(std::type_index(typeid(MissileFire)), this);
    gameObject()->SetActive(false);
}

float MissileFire::BlastRadius() const {
    const engine::SphereCollider* sphere = Blast(*gameObject());
    if (!sphere) return 0.0f;
    // The largest absolute axis counts, so a mirrored scale still gives a positive radius: radius
    // 2 at scale (1, -3, 2) gives 6.
    const engine::Vec3 s = glm::abs(transform()->lossyScale());
    return sphere->radius * std::max({s.x, s.y, s.z});
}

void MissileFire::CheckTemplate(const rookmarch::util::TemplateRef& missile) {
    using rookmarch::util::GameConfig;
    // An empty reference is blamed on the game config that should name the template; the later
    // errors name the template's own file.
    if (missile.empty())
        throw engine::DataError(GameConfig::kDefaultPath, "missileFire", "the magic boss needs a missile template");
    const engine::GameObject* tpl = missile.Get();
    if (!tpl || !tpl->GetComponent<MissileFire>())
        throw engine::DataError(missile.path, "components", "a missile template needs a MissileFire on its root");
    const engine::SphereCollider* sphere = Blast(*tpl);
    if (!sphere)
        throw engine::DataError(missile.path, "components",
                                "a missile template needs an engine.SphereCollider on its root: its blast");
    if (!sphere->isTrigger)
        throw engine::DataError(missile.path, "components.engine.SphereCollider.isTrigger",
                                "the missile's blast collider must be a trigger, or it would shove the crowd");
}

ENGINE_REGISTER_COMPONENT(MissileFire, "MissileFire", engine::Behaviour) {
    t.Field("missileFx", &MissileFire::missileFx);
    t.Field("explositionFx", &MissileFire::explositionFx);
    t.Field("audios", &MissileFire::audios);
}

/*
 * Owns the process's one audio system and runs its frame. Sources and listeners register
 * themselves by raw pointer, and Step reads them in a fixed order: pause state, listener, source
 * fields, then the device update. Whichever side goes first cuts the link, since components
 * unregister and the system clears their pointers when it is destroyed.
 */
#include "engine/audio/AudioSystem.h"

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

#include <algorithm>

namespace engine {
namespace {

std::unique_ptr<AudioSystem>& Owned() {
    static std::unique_ptr<AudioSystem> system;
    return system;
}

}  // namespace

AudioSystem::AudioSystem(std::unique_ptr<AudioDevice> device) : device_(std::move(device)) {
    // device_ is used without checks everywhere else, so a null argument becomes a headless
    // device.
    if (!device_) device_ = AudioDevice::Create(true);
    sources_.reserve(64);
}

AudioSystem::~AudioSystem() {
    // Components may outlive us (a scene torn down at exit); they must not call back.
    for (AudioSource* s : sources_) {
        s->system_ = nullptr;
        s->id_ = {};
    }
    for (AudioListener* l : listeners_) l->system_ = nullptr;
}

AudioSystem& AudioSystem::Install(bool headless, const AudioSettings& settings) {
    return Install(AudioDevice::Create(headless, settings));
}

AudioSystem& AudioSystem::Install(std::unique_ptr<AudioDevice> device) {
    std::unique_ptr<AudioSystem>& owned = Owned();
    // The engine must let go of the old system before the assignment below destroys it.
    if (owned) Engine::Get().RemoveSystem(owned.get());
    owned = std::make_unique<AudioSystem>(std::move(device));
    Engine::Get().AddSystem(owned.get());
    return *owned;
}

AudioSystem& AudioSystem::Require() {
    AudioSystem* system = Owned().get();
    if (!system) return Install(true);
    if (!Engine::Get().FindSystem<AudioSystem>()) Engine::Get().AddSystem(system);
    return *system;
}

AudioSystem* AudioSystem::Installed() { return Owned().get(); }

void AudioSystem::Render() { Step(Time::unscaledDeltaTime()); }

void AudioSystem::Step(float dt) {
    // Also without a listener to hear of it: a paused application is silent.
    device_->SetPaused(Engine::Get().applicationPaused());
    // With no listener registered, the device keeps the last position and orientation it was
    // given.
    if (!listeners_.empty()) {
        const Transform* t = listeners_.back()->transform();
        device_->SetListener(t->position(), t->forward(), t->up());
    }
    // Has to precede Update, so that voices are ranked and started with this frame's volumes,
    // priorities and positions.
    for (AudioSource* s : sources_) s->Sync();
    device_->Update(dt);
}

void AudioSystem::Register(AudioSource* source) {
    if (std::find(sources_.begin(), sources_.end(), source) == sources_.end()) sources_.push_back(source);
}

void AudioSystem::Unregister(AudioSource* source) { std::erase(sources_, source); }

void AudioSystem::Register(AudioListener* listener) {
    // Erasing first moves a listener that is already registered to the end, where Step looks, and
    // prevents duplicates.
    std::erase(listeners_, listener);
    listeners_.push_back(listener);
}

void AudioSystem::Unregister(AudioListener* listener) { std::erase(listeners_, listener); }

}  // namespace engine

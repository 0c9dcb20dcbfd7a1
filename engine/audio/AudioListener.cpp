/*
 * Registers the listener with the audio system while it is enabled and passes application pauses
 * straight to the device.
 */
#include "engine/audio/AudioListener.h"

#include "engine/audio/AudioSystem.h"
#include "engine/core/Reflect.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(AudioListener, "engine.AudioListener", Behaviour) {}

AudioListener::~AudioListener() {
    // Null if the listener was never enabled or the system was destroyed first.
    if (system_) system_->Unregister(this);
}

void AudioListener::OnEnable() {
    system_ = &AudioSystem::Require();
    system_->Register(this);
}

void AudioListener::OnApplicationPause(bool paused) {
    if (system_) system_->device().SetPaused(paused);
}

void AudioListener::OnDisable() {
    if (system_) system_->Unregister(this);
}

}  // namespace engine

/*
 * A source gets its device source the first time it plays and stays registered with the audio
 * system from then until it is destroyed. Field values travel through Sync, which Play calls at
 * once and the system calls every frame. Before the first Play nothing exists on the device, so
 * isPlaying answers false and time answers 0.
 */
#include "engine/audio/AudioSource.h"

#include "engine/audio/AudioSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(AudioSource, "engine.AudioSource", Behaviour) {
    t.Field("clip", &AudioSource::clip);
    t.Field("volume", &AudioSource::volume);
    t.Field("loop", &AudioSource::loop);
    t.Field("spatialBlend", &AudioSource::spatialBlend);
    t.Field("priority", &AudioSource::priority);
    t.Field("playOnAwake", &AudioSource::playOnAwake);
    t.Method("Play", &AudioSource::Play);
    t.Method("Stop", &AudioSource::Stop);
}

AudioSource::~AudioSource() {
    // Null when the source never played or the system was destroyed first; either way there is
    // nothing to give back.
    if (!system_) return;
    system_->device().DestroySource(id_);
    system_->Unregister(this);
}

bool AudioSource::Ensure() {
    if (system_) return true;
    system_ = &AudioSystem::Require();
    id_ = system_->device().CreateSource();
    system_->Register(this);
    return true;
}

void AudioSource::Sync() {
    if (!system_) return;
    AudioDevice& device = system_->device();
    // A clip change stops the source, so the clip is sent only when it differs from the last one
    // sent, not every frame.
    if (clip != sentClip_) {
        device.SetClip(id_, clip);
        sentClip_ = clip;
    }
    device.SetVolume(id_, volume);
    device.SetLoop(id_, loop);
    device.SetSpatialBlend(id_, spatialBlend);
    device.SetPriority(id_, priority);
    if (gameObject()) device.SetPosition(id_, transform()->position());
}

void AudioSource::Play() {
    Ensure();
    Sync();
    system_->device().Play(id_);
}

void AudioSource::Stop() {
    if (system_) system_->device().Stop(id_);
}

bool AudioSource::isPlaying() const { return system_ && system_->device().IsPlaying(id_); }

float AudioSource::time() const { return system_ ? system_->device().PlaybackTime(id_) : 0.0f; }

void AudioSource::OnEnable() {
    if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable() { Stop(); }

}  // namespace engine

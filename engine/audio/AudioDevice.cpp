/*
 * Keeps the state of all sound sources and decides each frame which playing ones get one of the
 * backend's limited voices. Play only marks a source; sound starts in Update, which advances the
 * clocks, frees finished voices, hands voices out again and then moves the backend on. Clocks run
 * on the dt passed in, not on the output, so a source without a voice keeps its time and can come
 * in mid-clip later. Each source's voice and voiceOwner_ mirror each other and must change
 * together. When the backend reports failure, a null one takes over with the same voice count.
 */
#include "engine/audio/AudioDevice.h"

#include "engine/audio/NullAudioBackend.h"
#include "engine/audio/OpenALAudioBackend.h"
#include "engine/core/Log.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace engine {

std::unique_ptr<AudioDevice> AudioDevice::Create(bool headless, const AudioSettings& settings) {
    if (headless) {
        Log::Info("audio: headless run, sound goes to the silent null output");
        return std::make_unique<AudioDevice>(std::make_unique<NullAudioBackend>(settings.voices), settings);
    }
    // Each path returns a device, so callers need no null check.
    std::string whyNot;
    if (auto openal = OpenALAudioBackend::Open(settings.voices, &whyNot)) {
        Log::Info("audio: OpenAL on '{}' with {} voices", openal->DeviceName(), openal->VoiceCount());
        return std::make_unique<AudioDevice>(std::move(openal), settings);
    }
    Log::Warn("audio: {}; the game runs without sound", whyNot);
    return std::make_unique<AudioDevice>(std::make_unique<NullAudioBackend>(settings.voices), settings);
}

AudioDevice::AudioDevice(std::unique_ptr<AudioBackend> backend, const AudioSettings& settings)
    : backend_(std::move(backend)), settings_(settings) {
    if (!backend_) backend_ = std::make_unique<NullAudioBackend>(settings.voices);
    // A minimum of 0 would turn the rolloff into 0 / distance and silence everything away from the
    // listener, hence the floor. The maximum is then raised to at least the minimum.
    settings_.minDistance = std::max(0.01f, settings_.minDistance);
    settings_.maxDistance = std::max(settings_.minDistance, settings_.maxDistance);
    // The smaller of the wish and the backend's offer, but at least one: 32 wanted on a backend
    // with 16 gives 16.
    const int voices = std::max(1, std::min(settings_.voices, backend_->VoiceCount()));
    voiceOwner_.assign(size_t(voices), -1);
    sources_.reserve(64);
    ranking_.reserve(64);
}

AudioDevice::~AudioDevice() {
    for (size_t v = 0; v < voiceOwner_.size(); ++v)
        if (voiceOwner_[v] >= 0) backend_->StopVoice(int(v));
}

bool AudioDevice::IsSilent() const { return dynamic_cast<const NullAudioBackend*>(backend_.get()) != nullptr; }

AudioSourceId AudioDevice::CreateSource() {
    uint32_t index;
    if (!freeSlots_.empty()) {
        index = freeSlots_.back();
        freeSlots_.pop_back();
    } else {
        index = uint32_t(sources_.size());
        sources_.emplace_back();
        // ranking_ may need one index per source, so it grows here along with sources_ and
        // AssignVoices never has to allocate.
        if (ranking_.capacity() < sources_.size()) ranking_.reserve(sources_.capacity());
    }
    Source& s = sources_[index];
    // A new slot goes from 0 to 1, DestroySource makes it 2 and reuse makes it 3, so an old handle
    // {index, 1} no longer matches.
    const uint32_t generation = s.generation + 1;  // odd = in use
    s = Source{};
    s.generation = generation;
    return {index, generation};
}

void AudioDevice::DestroySource(AudioSourceId id) {
    Source* s = Find(id);
    if (!s) return;
    // Must come before the reset below, which forgets the voice number and would leave the voice
    // playing and marked as owned.
    ReleaseVoice(*s);
    const uint32_t generation = s->generation + 1;
    *s = Source{};
    s->generation = generation;
    freeSlots_.push_back(id.index);
}

// Null for a free slot, an outdated handle or the default handle. The pointer holds only until the
// next CreateSource, which may move the vector.
AudioDevice::Source* AudioDevice::Find(AudioSourceId id) {
    if (id.index >= sources_.size() || (id.generation & 1u) == 0) return nullptr;
    Source& s = sources_[id.index];
    return s.generation == id.generation ? &s : nullptr;
}

const AudioDevice::Source* AudioDevice::Find(AudioSourceId id) const {
    return const_cast<AudioDevice*>(this)->Find(id);
}

bool AudioDevice::Exists(AudioSourceId id) const { return Find(id) != nullptr; }

void AudioDevice::SetClip(AudioSourceId id, AudioClipPtr clip) {
    if (Source* s = Find(id)) {
        // Sending the same clip again changes nothing, so it can be repeated each frame without
        // cutting the sound off.
        if (s->clip == clip) return;
        ReleaseVoice(*s);
        s->playing = false;
        s->clip = std::move(clip);
    }
}

void AudioDevice::SetVolume(AudioSourceId id, float volume) {
    if (Source* s = Find(id)) s->volume = std::isfinite(volume) ? math::Clamp01(volume) : 0.0f;
}

void AudioDevice::SetLoop(AudioSourceId id, bool loop) {
    if (Source* s = Find(id)) s->loop = loop;
}

void AudioDevice::SetSpatialBlend(AudioSourceId id, float blend) {
    if (Source* s = Find(id)) s->spatialBlend = std::isfinite(blend) ? math::Clamp01(blend) : 0.0f;
}

void AudioDevice::SetPriority(AudioSourceId id, int priority) {
    if (Source* s = Find(id)) s->priority = math::Clamp(priority, 0, kMaxPriority);
}

void AudioDevice::SetPosition(AudioSourceId id, const Vec3& position) {
    if (Source* s = Find(id)) s->position = position;
}

void AudioDevice::Play(AudioSourceId id) {
    Source* s = Find(id);
    if (!s) return;
    // Without this a restarted source would keep its voice, and AssignVoices would merely update
    // it instead of starting the clip from the beginning.
    ReleaseVoice(*s);
    // Refusing empty clips here, together with the stop in SetClip, means Update finds a clip with
    // samples on every playing source.
    if (!s->clip || s->clip->SampleCount() == 0) {
        s->playing = false;
        return;
    }
    s->playing = true;
    s->fresh = true;
    s->time = 0;
    s->serial = nextSerial_++;
}

void AudioDevice::Stop(AudioSourceId id) {
    if (Source* s = Find(id)) {
        ReleaseVoice(*s);
        s->playing = false;
        s->time = 0;
    }
}

bool AudioDevice::IsPlaying(AudioSourceId id) const {
    const Source* s = Find(id);
    return s && s->playing;
}

float AudioDevice::PlaybackTime(AudioSourceId id) const {
    const Source* s = Find(id);
    return s ? float(s->time) : 0.0f;
}

bool AudioDevice::HasVoice(AudioSourceId id) const {
    const Source* s = Find(id);
    return s && s->voice >= 0;
}

void AudioDevice::SetListener(const Vec3& position, const Vec3& forward, const Vec3& up) {
    if (!math::IsFinite(position) || !math::IsFinite(forward) || !math::IsFinite(up)) return;
    listenerPosition_ = position;
    const Vec3 f = math::SafeNormalize(forward);
    const Vec3 r = math::SafeNormalize(glm::cross(up, f));
    // The new position has been taken by now; only the turn is skipped, for instance when forward
    // and up are parallel.
    if (f == Vec3(0) || r == Vec3(0)) return;  // degenerate basis: keep the last good orientation
    listenerForward_ = f;
    listenerRight_ = r;
    // Rebuilt from the other two so that the three axes are perpendicular even if the given up was
    // tilted. Forward (0,0,1) and up (0,1,0) give right (1,0,0) and up (0,1,0) again.
    listenerUp_ = glm::cross(f, r);
}

void AudioDevice::SetMasterVolume(float volume) {
    settings_.masterVolume = std::isfinite(volume) ? math::Clamp01(volume) : 0.0f;
}

VoiceParams AudioDevice::ParamsFor(const Source& s) const {
    const Vec3 rel = s.position - listenerPosition_;
    const Vec3 local{glm::dot(rel, listenerRight_), glm::dot(rel, listenerUp_), glm::dot(rel, listenerForward_)};
    VoiceParams p;
    p.position = local * s.spatialBlend;
    // Distance is measured after the blend, so a 2D source sits at 0 and gets full gain. With
    // minDistance 5, a source 20 away at blend 0.5 counts as 10 away and gets 5 / 10 = 0.5. With
    // maxDistance 100, anything farther stays at 5 / 100 = 0.05.
    const float distance = std::min(glm::length(p.position), settings_.maxDistance);
    const float attenuation = distance <= settings_.minDistance ? 1.0f : settings_.minDistance / distance;
    p.gain = s.volume * attenuation * settings_.masterVolume;
    p.loop = s.loop;
    return p;
}

void AudioDevice::ReleaseVoice(Source& s) {
    if (s.voice < 0) return;
    backend_->StopVoice(s.voice);
    voiceOwner_[size_t(s.voice)] = -1;
    s.voice = -1;
}

void AudioDevice::AssignVoices() {
    ranking_.clear();
    for (uint32_t i = 0; i < sources_.size(); ++i)
        if (sources_[i].playing) ranking_.push_back(i);

    // Most important first; among equals the newest sound wins, so the oldest is the one stolen.
    const size_t heard = std::min(ranking_.size(), voiceOwner_.size());
    if (ranking_.size() > heard) {
        // Only splits the list: the winners land in the first `heard` places in no particular
        // order, which is enough here and cheaper than a full sort.
        std::nth_element(ranking_.begin(), ranking_.begin() + std::ptrdiff_t(heard), ranking_.end(),
                         [this](uint32_t a, uint32_t b) {
                             const Source& x = sources_[a];
                             const Source& y = sources_[b];
                             return x.priority != y.priority ? x.priority < y.priority : x.serial > y.serial;
                         });
        // Losers give up their voices before any winner asks for one; the search for a free voice
        // below relies on that.
        for (size_t k = heard; k < ranking_.size(); ++k) ReleaseVoice(sources_[ranking_[k]]);
    }
    // Can move forward only, because no voice is released inside this loop.
    size_t nextFree = 0;
    for (size_t k = 0; k < heard; ++k) {
        Source& s = sources_[ranking_[k]];
        if (s.voice >= 0) {
            backend_->UpdateVoice(s.voice, ParamsFor(s));
            continue;
        }
        while (voiceOwner_[nextFree] >= 0) ++nextFree;  // a free voice exists: at most `heard` are owned
        s.voice = int(nextFree);
        voiceOwner_[nextFree] = int(ranking_[k]);
        // Passing the current time lets a source that lost its voice, or never had one, come in
        // where it would be by now.
        backend_->StartVoice(s.voice, s.clip, s.time, ParamsFor(s));
    }
}

void AudioDevice::SetPaused(bool paused) {
    if (paused == paused_) return;
    paused_ = paused;
    backend_->SetPaused(paused);
}

void AudioDevice::Update(float dt) {
    if (!std::isfinite(dt) || dt < 0) dt = 0;
    // Voices are not handed out either, so a Play made during the pause keeps its fresh flag and
    // starts at 0 afterwards.
    if (paused_) {  // time stands still for every source; sounds asked for meanwhile start on return
        if (!backend_->Advance(0.0f)) FallBackToSilence();
        return;
    }
    for (Source& s : sources_) {
        if (!s.playing) continue;
        // The first Update after Play gives the sound a voice at time 0. If dt counted at once, a
        // 0.05 s clip in a 0.1 s frame would end before it was ever heard.
        if (s.fresh) {
            s.fresh = false;
            continue;
        }
        s.time += dt;
        const double length = s.clip->Length();
        if (s.time < length) continue;
        if (s.loop) {
            // Keeps the overshoot so loops stay in time: 2.1 s into a 2 s clip becomes 0.1 s. The
            // length is above 0 because Play refuses empty clips.
            s.time = std::fmod(s.time, length);
        } else {
            s.playing = false;
            s.time = 0;
            // Freed before AssignVoices runs, so a waiting source can take the voice in this same
            // frame.
            ReleaseVoice(s);
        }
    }
    AssignVoices();
    if (!backend_->Advance(dt)) FallBackToSilence();
}

void AudioDevice::FallBackToSilence() {
    Log::Warn("audio: the {} output device was lost; the game goes on without sound", backend_->Name());
    // The dead device is dropped without touching its voices again.
    for (Source& s : sources_) s.voice = -1;
    std::fill(voiceOwner_.begin(), voiceOwner_.end(), -1);
    // The same number of voices keeps voiceOwner_ valid in size. AssignVoices then starts the
    // playing sources on the new backend at their current times.
    backend_ = std::make_unique<NullAudioBackend>(int(voiceOwner_.size()));
    AssignVoices();
}

}  // namespace engine

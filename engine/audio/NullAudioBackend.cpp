/*
 * Keeps a clip, a sample cursor and parameters for each voice and moves the cursors by frame time,
 * so sounds run out even though nothing is heard. A voice is active exactly while it holds a clip;
 * stopping it, or passing the end without looping, lets the clip go. Advance turns seconds into
 * whole frames, then either mixes them into the capture buffer or just steps the cursors.
 */
#include "engine/audio/NullAudioBackend.h"

#include <algorithm>
#include <cmath>

namespace engine {

// A zero or negative count still gives one voice.
NullAudioBackend::NullAudioBackend(int voiceCount) : voices_(size_t(std::max(1, voiceCount))) {}

void NullAudioBackend::StartVoice(int voice, const AudioClipPtr& clip, double offsetSeconds, const VoiceParams& params) {
    if (voice < 0 || voice >= VoiceCount()) return;
    Voice& v = voices_[size_t(voice)];
    v.clip = clip;
    v.params = params;
    // An offset of 0.5 s in a 44100 Hz clip starts at sample 22050. One past the end is accepted
    // here; the next Mix or Advance wraps or ends the voice.
    v.cursor = clip ? std::max(0.0, offsetSeconds) * clip->SampleRate() : 0.0;
}

void NullAudioBackend::UpdateVoice(int voice, const VoiceParams& params) {
    if (voice >= 0 && voice < VoiceCount()) voices_[size_t(voice)].params = params;
}

void NullAudioBackend::StopVoice(int voice) {
    if (voice >= 0 && voice < VoiceCount()) voices_[size_t(voice)].clip.reset();
}

bool NullAudioBackend::IsVoiceActive(int voice) const {
    return voice >= 0 && voice < VoiceCount() && voices_[size_t(voice)].clip != nullptr;
}

void NullAudioBackend::SetCapture(bool on) {
    capture_ = on;
    captured_.clear();
    frameRemainder_ = 0;
}

// Simple level panning: centre plays full on both sides, hard right silences the left.
void NullAudioBackend::Gains(const VoiceParams& params, float& left, float& right) {
    const float distance = glm::length(params.position);
    // A source at (3, 0, 4) is 5 away, so pan is 0.6: left gets 0.4 of the gain, right all of it.
    // Almost on the listener it counts as centred, which avoids dividing by zero.
    const float pan = distance > 1e-4f ? math::Clamp(params.position.x / distance, -1.0f, 1.0f) : 0.0f;
    left = params.gain * std::min(1.0f, 1.0f - pan);
    right = params.gain * std::min(1.0f, 1.0f + pan);
}

void NullAudioBackend::Mix(std::span<float> out) {
    const size_t frames = out.size() / 2;
    for (Voice& v : voices_) {
        if (!v.clip) continue;
        const std::vector<float>& s = v.clip->Samples();
        const double n = double(s.size());
        if (s.empty()) {
            v.clip.reset();
            continue;
        }
        float left, right;
        Gains(v.params, left, right);
        // Clips are made at the mixing rate, so the cursor steps one sample per frame.
        for (size_t f = 0; f < frames; ++f) {
            if (v.cursor >= n) {
                if (!v.params.loop) break;
                v.cursor = std::fmod(v.cursor, n);
            }
            const float x = s[size_t(v.cursor)];
            out[2 * f] += x * left;
            out[2 * f + 1] += x * right;
            v.cursor += 1.0;
        }
        // Checked again after the loop, so a clip that ends exactly on the last frame is released
        // now and not one mix later.
        if (!v.params.loop && v.cursor >= n) v.clip.reset();
    }
}

bool NullAudioBackend::Advance(float dt) {
    const double exact = double(std::max(0.0f, dt)) * AudioClip::kSampleRate + frameRemainder_;
    // The epsilon keeps float frame times like 0.02 s from losing a frame to rounding.
    const size_t frames = size_t(std::max(0.0, std::floor(exact + 1e-3)));
    // The fraction is carried over so that time does not drift. Steps of 0.0125 s are 551.25
    // frames: 551 are played and 0.25 is kept, and the fourth step plays 552. It can dip just
    // below zero when the epsilon rounded up.
    frameRemainder_ = exact - double(frames);
    if (capture_) {
        const size_t start = captured_.size();
        captured_.resize(start + frames * 2, 0.0f);
        Mix(std::span<float>(captured_.data() + start, frames * 2));
        return true;
    }
    for (Voice& v : voices_) {
        if (!v.clip) continue;
        const double n = double(v.clip->SampleCount());
        v.cursor += double(frames);
        if (v.cursor >= n) {
            // The test for n keeps fmod from dividing by zero; an empty clip is released even if
            // it loops.
            if (v.params.loop && n > 0)
                v.cursor = std::fmod(v.cursor, n);
            else
                v.clip.reset();
        }
    }
    return true;
}

}  // namespace engine

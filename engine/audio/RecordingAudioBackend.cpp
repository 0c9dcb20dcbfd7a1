#include "engine/audio/RecordingAudioBackend.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/OpenALAudioBackend.h"
#include "engine/audio/WaveFile.h"
#include "engine/core/Assert.h"
#include "engine/core/Log.h"

#include <cmath>

namespace engine {

std::unique_ptr<RecordingAudioBackend> RecordingAudioBackend::Open(int voiceCount, std::string* whyNot) {
    auto mixer = OpenALAudioBackend::OpenLoopback(voiceCount, whyNot);
    if (!mixer) return nullptr;
    return std::unique_ptr<RecordingAudioBackend>(new RecordingAudioBackend(std::move(mixer)));
}

RecordingAudioBackend::RecordingAudioBackend(std::unique_ptr<OpenALAudioBackend> mixer) : mixer_(std::move(mixer)) {}

void RecordingAudioBackend::RecordInto(std::shared_ptr<WaveWriter> out) {
    ROOKMARCH_ASSERT(!out || (out->channels() == 2 && out->sampleRate() == AudioClip::kSampleRate),
                     "the recording is stereo at the clips' rate");
    out_ = std::move(out);
}

RecordingAudioBackend::~RecordingAudioBackend() = default;

int RecordingAudioBackend::VoiceCount() const { return mixer_->VoiceCount(); }

void RecordingAudioBackend::StartVoice(int voice, const AudioClipPtr& clip, double offsetSeconds,
                                       const VoiceParams& params) {
    // With --log-level debug the log says what starts where in the file, to listen for it there.
    if (out_ && clip)
        Log::Debug("audio: {:.3f} s into the recording: '{}'{}", double(out_->frames()) / AudioClip::kSampleRate,
                   clip->Name(), offsetSeconds > 0 ? " (resumed)" : "");
    mixer_->StartVoice(voice, clip, offsetSeconds, params);
}

void RecordingAudioBackend::UpdateVoice(int voice, const VoiceParams& params) { mixer_->UpdateVoice(voice, params); }

void RecordingAudioBackend::StopVoice(int voice) { mixer_->StopVoice(voice); }

void RecordingAudioBackend::SetPaused(bool paused) { mixer_->SetPaused(paused); }

bool RecordingAudioBackend::Advance(float dt) {
    mixer_->Advance(dt);
    if (!std::isfinite(dt) || dt <= 0) return true;
    // Whole samples up to the time so far, rounded: a frame time read as a float (0.02f is
    // 0.0199999996 s) still mixes its 882 samples, and no fraction is lost over a long session.
    elapsed_ += double(dt);
    const uint64_t due = uint64_t(std::llround(elapsed_ * AudioClip::kSampleRate));
    if (due <= mixed_) return true;
    const uint64_t whole = due - mixed_;
    mixed_ = due;
    frame_.resize(size_t(whole) * 2);
    mixer_->Render(frame_);
    if (out_) out_->Append(frame_);
    return true;
}

}  // namespace engine

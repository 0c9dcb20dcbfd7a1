#pragma once

#include "engine/audio/AudioBackend.h"

#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

// Output through OpenAL Soft. Distance and blend are applied by AudioDevice; AL only pans the voices.
class OpenALAudioBackend final : public AudioBackend {
public:
    // The default output device; null (with `whyNot` filled) when there is none.
    static std::unique_ptr<OpenALAudioBackend> Open(int voiceCount, std::string* whyNot = nullptr);
    // A device that plays nothing on its own and renders only when Render is called (tests, offline output).
    static std::unique_ptr<OpenALAudioBackend> OpenLoopback(int voiceCount, std::string* whyNot = nullptr);
    ~OpenALAudioBackend() override;

    OpenALAudioBackend(const OpenALAudioBackend&) = delete;
    OpenALAudioBackend& operator=(const OpenALAudioBackend&) = delete;

    const char* Name() const override { return loopback_ ? "openal-loopback" : "openal"; }
    int VoiceCount() const override { return int(sources_.size()); }
    void StartVoice(int voice, const AudioClipPtr& clip, double offsetSeconds, const VoiceParams& params) override;
    void UpdateVoice(int voice, const VoiceParams& params) override;
    void StopVoice(int voice) override;
    void SetPaused(bool paused) override;
    bool Advance(float dt) override;

    // Loopback only: renders `out.size() / 2` interleaved stereo float frames at 44.1 kHz.
    bool Render(std::span<float> out);
    const std::string& DeviceName() const { return deviceName_; }

private:
    OpenALAudioBackend() = default;
    bool Init(void* device, bool loopback, int voiceCount, std::string* whyNot);
    unsigned BufferFor(const AudioClipPtr& clip);
    void Apply(unsigned source, const VoiceParams& params);

    struct Buffer {
        AudioClipPtr clip;  // held so the address is never reused while the buffer lives
        unsigned id = 0;
    };

    // ALCdevice and ALCcontext, untyped so AL headers stay inside the backend.
    void* device_ = nullptr;
    void* context_ = nullptr;
    bool loopback_ = false;
    bool canDetectDisconnect_ = false;
    std::string deviceName_;
    std::vector<unsigned> sources_;
    std::unordered_map<const AudioClip*, Buffer> buffers_;
    void* render_ = nullptr;  // alcRenderSamplesSOFT
};

}  // namespace engine

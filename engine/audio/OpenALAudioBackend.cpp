/*
 * Plays voices through OpenAL, one AL source per voice, on the default output or on a loopback
 * device that renders into memory. Both ways of opening share Init, and a backend whose Init fails
 * is destroyed, which releases whatever it had acquired. Clips are converted to 16-bit AL buffers
 * on first use and kept until the backend goes. AL does the panning and plays on its own clock,
 * while gain arrives ready-made in VoiceParams. Advance only checks that the device is still
 * there.
 */
#include "engine/audio/OpenALAudioBackend.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#if defined(__unix__)
#include <fcntl.h>
#include <unistd.h>
#endif

namespace engine {
namespace {

// Callers who don't need the reason may pass null.
void Fail(std::string* whyNot, std::string text) {
    if (whyNot) *whyNot = std::move(text);
}

// On a machine without a sound card the system audio libraries print a dozen lines while OpenAL probes
// them; we say it in one line ourselves, so their stderr chatter is muted for the probe only.
class QuietStderr {
public:
#if defined(__unix__)
    QuietStderr() {
        // The duplicate is the only way back to the real stderr, so nothing is redirected unless
        // it was made.
        saved_ = dup(STDERR_FILENO);
        const int devNull = open("/dev/null", O_WRONLY);
        if (saved_ >= 0 && devNull >= 0) dup2(devNull, STDERR_FILENO);
        // After dup2 stderr has its own reference to /dev/null, so this descriptor is no longer
        // needed.
        if (devNull >= 0) close(devNull);
    }
    ~QuietStderr() {
        if (saved_ < 0) return;
        dup2(saved_, STDERR_FILENO);
        close(saved_);
    }

private:
    int saved_ = -1;
#endif
};

ALCdevice* Dev(void* p) { return static_cast<ALCdevice*>(p); }
ALCcontext* Ctx(void* p) { return static_cast<ALCcontext*>(p); }

}  // namespace

std::unique_ptr<OpenALAudioBackend> OpenALAudioBackend::Open(int voiceCount, std::string* whyNot) {
    ALCdevice* device = nullptr;
    {
        // The inner block ends the muting right after the probe. Stderr belongs to the whole
        // process, so later messages would vanish too if the scope were wider.
        QuietStderr quiet;
        device = alcOpenDevice(nullptr);
    }
    if (!device) {
        Fail(whyNot, "no output device found");
        return nullptr;
    }
    std::unique_ptr<OpenALAudioBackend> backend(new OpenALAudioBackend());
    if (!backend->Init(device, false, voiceCount, whyNot)) return nullptr;
    return backend;
}

std::unique_ptr<OpenALAudioBackend> OpenALAudioBackend::OpenLoopback(int voiceCount, std::string* whyNot) {
    if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) {
        Fail(whyNot, "OpenAL has no loopback extension");
        return nullptr;
    }
    // Extension functions are looked up at run time, and the lookup can yield null, which is
    // handled like a failed open.
    auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    ALCdevice* device = open ? open(nullptr) : nullptr;
    if (!device) {
        Fail(whyNot, "cannot open an OpenAL loopback device");
        return nullptr;
    }
    std::unique_ptr<OpenALAudioBackend> backend(new OpenALAudioBackend());
    if (!backend->Init(device, true, voiceCount, whyNot)) return nullptr;
    return backend;
}

bool OpenALAudioBackend::Init(void* rawDevice, bool loopback, int voiceCount, std::string* whyNot) {
    ALCdevice* device = Dev(rawDevice);
    // Stored before anything can fail, because the destructor closes only what device_ holds.
    device_ = device;
    loopback_ = loopback;
    if (const ALCchar* name = alcGetString(device, ALC_DEVICE_SPECIFIER)) deviceName_ = name;

    // Pairs of name and value, ended by 0. A loopback context has no hardware to take a format
    // from, so it is fixed here to stereo floats, the layout Render writes.
    const ALCint loopbackAttrs[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                                    ALC_FREQUENCY, AudioClip::kSampleRate, 0};
    context_ = alcCreateContext(device, loopback ? loopbackAttrs : nullptr);
    if (!context_ || !alcMakeContextCurrent(Ctx(context_))) {
        Fail(whyNot, "cannot create an OpenAL context");
        return false;  // the destructor closes the device
    }
    if (loopback) render_ = alcGetProcAddress(device, "alcRenderSamplesSOFT");
    canDetectDisconnect_ = alcIsExtensionPresent(device, "ALC_EXT_disconnect") == ALC_TRUE;

    // Distance is ours (same curve on every backend); AL only pans relative positions.
    alDistanceModel(AL_NONE);
    // Clears any earlier error, so that the check in the loop sees only what alGenSources reports.
    alGetError();
    for (int i = 0; i < voiceCount; ++i) {
        ALuint source = 0;
        alGenSources(1, &source);
        // If 32 are asked for and the 17th fails, the backend goes on with 16. Only getting none
        // at all counts as failure.
        if (alGetError() != AL_NO_ERROR) break;  // fewer voices than asked: the device decides
        alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
        sources_.push_back(source);
    }
    if (sources_.empty()) {
        Fail(whyNot, "OpenAL gave no voices");
        return false;
    }
    return true;
}

// The order matters: AL calls need a current context, a buffer can't be deleted while a source
// still uses it, and a device can't be closed while it has a context. Each step is guarded, since
// Init may have stopped halfway.
OpenALAudioBackend::~OpenALAudioBackend() {
    if (context_) {
        alcMakeContextCurrent(Ctx(context_));
        for (ALuint s : sources_) alSourceStop(s);
        if (!sources_.empty()) alDeleteSources(ALsizei(sources_.size()), sources_.data());
        for (auto& [clip, buffer] : buffers_) alDeleteBuffers(1, &buffer.id);
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(Ctx(context_));
    }
    if (device_) alcCloseDevice(Dev(device_));
}

// Uploads a clip once and shares its buffer between all voices that play it, keyed by the clip's
// address. Later calls skip the conversion.
unsigned OpenALAudioBackend::BufferFor(const AudioClipPtr& clip) {
    auto it = buffers_.find(clip.get());
    if (it != buffers_.end()) return it->second.id;
    ALuint id = 0;
    alGenBuffers(1, &id);
    const std::vector<int16_t> pcm = clip->ToPcm16();
    // The size is in bytes: one second at 44100 Hz is 88200. The format has to be mono, as AL
    // doesn't position stereo buffers.
    alBufferData(id, AL_FORMAT_MONO16, pcm.data(), ALsizei(pcm.size() * sizeof(int16_t)), clip->SampleRate());
    buffers_.emplace(clip.get(), Buffer{clip, id});
    return id;
}

void OpenALAudioBackend::Apply(unsigned source, const VoiceParams& params) {
    alSourcef(source, AL_GAIN, params.gain);
    // Listener space is x right, y up, z forward; AL looks down -z.
    alSource3f(source, AL_POSITION, params.position.x, params.position.y, -params.position.z);
    // Sent with each update, so switching loop on or off reaches a voice that is already sounding.
    alSourcei(source, AL_LOOPING, params.loop ? AL_TRUE : AL_FALSE);
}

void OpenALAudioBackend::StartVoice(int voice, const AudioClipPtr& clip, double offsetSeconds, const VoiceParams& params) {
    if (voice < 0 || voice >= VoiceCount() || !clip || clip->SampleCount() == 0) return;
    const ALuint source = sources_[size_t(voice)];
    // AL refuses to change the buffer of a source that is playing or paused, so the stop comes
    // first.
    alSourceStop(source);
    alSourcei(source, AL_BUFFER, ALint(BufferFor(clip)));
    Apply(source, params);
    // Set before playing, so a voice that joins mid-clip doesn't sound its beginning first. The
    // buffer must already be attached for the offset to mean anything.
    if (offsetSeconds > 0) alSourcef(source, AL_SEC_OFFSET, float(offsetSeconds));
    alSourcePlay(source);
}

void OpenALAudioBackend::UpdateVoice(int voice, const VoiceParams& params) {
    if (voice >= 0 && voice < VoiceCount()) Apply(sources_[size_t(voice)], params);
}

void OpenALAudioBackend::StopVoice(int voice) {
    if (voice < 0 || voice >= VoiceCount()) return;
    alSourceStop(sources_[size_t(voice)]);
    // Buffer 0 detaches the clip, so the idle source no longer holds on to its buffer.
    alSourcei(sources_[size_t(voice)], AL_BUFFER, 0);
}

void OpenALAudioBackend::SetPaused(bool paused) {
    // Only what is playing is held, and only what was held goes on: a stopped voice stays stopped.
    for (ALuint s : sources_) {
        // If the query fails, this value stays and the voice is left alone in both directions.
        ALint state = AL_STOPPED;
        alGetSourcei(s, AL_SOURCE_STATE, &state);
        if (paused && state == AL_PLAYING) alSourcePause(s);
        else if (!paused && state == AL_PAUSED) alSourcePlay(s);
    }
}

// The frame time is ignored because AL keeps its own time. Returning false makes AudioDevice
// switch to the null backend.
bool OpenALAudioBackend::Advance(float) {
    if (canDetectDisconnect_) {
        ALCint connected = ALC_TRUE;
        alcGetIntegerv(Dev(device_), ALC_CONNECTED, 1, &connected);
        if (connected == ALC_FALSE) return false;
    }
    // Also catches a lost device where the disconnect extension is missing, as far as AL reports
    // it as an error.
    const ALCenum error = alcGetError(Dev(device_));
    if (error == ALC_INVALID_DEVICE || error == ALC_INVALID_CONTEXT) return false;
    alGetError();  // a stray AL error is not worth stopping the sound for
    return true;
}

// Works for loopback backends only and returns false otherwise. `out` holds interleaved stereo, so
// 882 floats are 441 frames, or 10 ms at 44100 Hz.
bool OpenALAudioBackend::Render(std::span<float> out) {
    if (!loopback_ || !render_) return false;
    auto render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(render_);
    render(Dev(device_), out.data(), ALCsizei(out.size() / 2));
    return true;
}

}  // namespace engine

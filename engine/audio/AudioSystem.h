#pragma once

#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioSettings.h"
#include "engine/core/EngineSystem.h"

#include <memory>
#include <vector>

namespace engine {

class AudioListener;
class AudioSource;

// Plugs audio into the frame: after LateUpdate it puts the listener on the active AudioListener's
// transform, pushes every AudioSource's fields and position to the device and advances it by the
// unscaled frame time (sound keeps real time when the game is slowed).
class AudioSystem final : public EngineSystem {
public:
    explicit AudioSystem(std::unique_ptr<AudioDevice> device);
    ~AudioSystem() override;

    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    // Creates the process's audio (OpenAL, or null when headless or without a device) and adds it to the engine,
    // replacing one installed before.
    static AudioSystem& Install(bool headless, const AudioSettings& settings = {});
    // Same with a device made by the caller (tests, offline rendering).
    static AudioSystem& Install(std::unique_ptr<AudioDevice> device);
    // The installed system, re-added to the engine if a shutdown removed it; without one, a headless
    // system is installed so sources behave (and time out) the same as on a device.
    static AudioSystem& Require();
    // The installed system or null; never creates one.
    static AudioSystem* Installed();

    const char* SystemName() const override { return "audio"; }
    void Render() override;

    // One audio frame: listener, source fields, then the device by dt.
    void Step(float dt);

    AudioDevice& device() { return *device_; }

private:
    friend class AudioSource;
    friend class AudioListener;
    void Register(AudioSource* source);
    void Unregister(AudioSource* source);
    void Register(AudioListener* listener);
    void Unregister(AudioListener* listener);

    std::unique_ptr<AudioDevice> device_;
    std::vector<AudioSource*> sources_;
    std::vector<AudioListener*> listeners_;  // the last enabled one hears
};

}  // namespace engine
